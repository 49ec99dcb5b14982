#pragma once
// A benchmark run's scratch copy of the source tree's data (ScratchFolder)
// with the null device and the model and collision pools, set up once and
// taken down when the run ends.
#include <initializer_list>

#include "bench/scratch_folder.h"
#include "gfx/models/model.h"
#include "gfx/models/model_startup.h"
#include "gfx_null/null_backend.h"
#include "physics/collision_pools.h"

class ScratchDataRun {
public:
    ScratchDataRun(const char* name, std::initializer_list<const char*> entries) : folder_(name, entries) {
        if (!folder_.ready()) return;
        NullStartDevice(640, 480);
        CreateModelNodePool();
        CreateCollisionPools();
        ready_ = true;
    }
    ~ScratchDataRun() {
        if (!ready_) return;
        ClearModelCache();
        DestroyCollisionPools();
    }
    ScratchDataRun(const ScratchDataRun&) = delete;
    ScratchDataRun& operator=(const ScratchDataRun&) = delete;

    bool ready() const { return ready_; }

private:
    ScratchFolder folder_;
    bool ready_ = false;
};
