// The start-up loaders of later subsystems tolerate missing files: they
// report false and start-up goes on.
#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"
#include "world/unit_type_tables.h"

namespace {

TEST(StartupLoaders, TypeTablesReportWhetherTheFileOpens) {
    using Loader = bool (*)(const std::string&);
    const Loader loaders[] = {&SoldierTypeTable::Load, &WeaponTypeTable::Load,
                              &GrenadeTypeTable::Load, &VehicleTypeTable::Load,
                              &ProjectileTypeTable::Load};
    ScratchDir dir;
    const std::string present = dir.File("table.txt");
    ASSERT_TRUE(WriteWholeFile(present, "Name\tValue\n"));
    for (Loader load : loaders) {
        EXPECT_FALSE(load(dir.File("missing.txt")));
        EXPECT_TRUE(load(present));
    }
}

}  // namespace
