#pragma once
// Shared fixture of the particle tests: a ready null device, a scratch
// working folder (so no test reads the real data/ or writes gen/), a camera
// looking along +x from the origin with z up, and a check that every pool
// record a test claimed was given back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/camera/smooth_camera.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_pool.h"
#include "scene/particles/particle_quads.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Places the camera and makes it current; the basis follows at the next
    // manager update (or UpdateViewBasis).
    void LookFrom(const Vector3& eye, const Vector3& target);
    // Records in use in a pool, summed over its ranges.
    static int RecordsInUse(int pool);
    // The first count vertices the shared quad buffer holds now (the last
    // batch written).
    static std::vector<ParticleVertex> QuadVertices(int count);

    std::unique_ptr<ScratchDir> m_scratch;
    std::unique_ptr<ScopedWorkingDir> m_workingDir;
    std::unique_ptr<SmoothCamera> m_camera;
    std::unique_ptr<ParticleManager> m_manager;
};

// Draw calls of the null device that used the shared quad buffers.
std::vector<NullDrawCall> QuadDraws();
