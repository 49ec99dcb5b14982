#pragma once
// A benchmark run over one sample level: the scratch copy of the data it
// needs (ScratchDataRun), the unit tables the program loads at start-up, and
// one load of the level that writes every cache a later load finds. Not
// ready when the copy, a generated file the run needs, or the load fails.
#include <filesystem>
#include <initializer_list>

#include "ai/bot_director.h"
#include "bench/scratch_data_run.h"
#include "core/helpers/data_text.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

class SampleLevelRun {
public:
    SampleLevelRun(const char* name, std::initializer_list<const char*> entries, const char* level,
                   std::initializer_list<const char*> generated)
        : run_(name, entries) {
        if (!run_.ready()) return;
        for (const char* path : generated)
            if (!std::filesystem::exists(path)) return;
        SetDataProblemEcho(false);
        SoldierTypeTable::Load("data\\stats\\soldiers.txt");
        WeaponTypeTable::Load("data\\stats\\weapons.txt");
        GrenadeTypeTable::Load("data\\stats\\grenades.txt");
        VehicleTypeTable::Load("data\\stats\\vehicles.txt");
        World first(nullptr, MakeBotDirector());
        ready_ = first.LoadLevel(level, 255);
    }
    SampleLevelRun(const SampleLevelRun&) = delete;
    SampleLevelRun& operator=(const SampleLevelRun&) = delete;

    bool ready() const { return ready_; }

private:
    ScratchDataRun run_;
    bool ready_ = false;
};
