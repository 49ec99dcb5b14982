// The level writer against the reader: every sample level, loaded, saved
// and loaded again, is the same world; counts match the rows written; a
// save that cannot be written keeps the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/helpers/data_text.h"
#include "support/source_tree.h"
#include "world/generic_object.h"
#include "world/level_file.h"
#include "world/level_writer.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world_fixture.h"

namespace fs = std::filesystem;

namespace {

// The writer keeps two decimals for units and one for areas.
constexpr float kTolerance = 0.051f;

// Compares axis by axis, so the tolerance is a box and not a distance. Rounding to one decimal
// moves a coordinate by up to 0.05 (10.25 may come back as 10.2 or 10.3); the extra 0.001 in the
// tolerance leaves room for float error.
bool Near(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
           std::fabs(a.z - b.z) <= kTolerance;
}
// Plain difference, used for headings too: there is no wrap at a full turn, so two headings a
// whole turn apart count as different.
bool Near(float a, float b) { return std::fabs(a - b) <= kTolerance; }

// What differs between two level records, section by section; "" when
// they hold the same world. Vehicle headings are not read, so not compared.
std::string Differences(const LevelFile& a, const LevelFile& b, bool withItems) {
    // Each mismatch adds a line here and the comparison goes on, so one failing test lists all
    // that differs. An empty text is the result for equality.
    std::ostringstream out;
    // Reports unequal row counts and returns whether they match. The row loops below stand behind
    // this result: they index both lists with one i, which would run past the shorter list if the
    // sizes differed.
    auto count = [&](const char* what, size_t x, size_t y) {
        if (x != y) out << what << ": " << x << " vs " << y << " rows\n";
        return x == y;
    };
    // The name is compared as well as the flag, so a terrain that is present in both records but
    // names another model still shows up.
    if (a.hasTerrain != b.hasTerrain || a.terrain != b.terrain) out << "terrain " << a.terrain << " vs " << b.terrain << "\n";
    if (count("soldiers", a.soldiers.size(), b.soldiers.size()))
        for (size_t i = 0; i < a.soldiers.size(); ++i) {
            const LevelSoldier &x = a.soldiers[i], &y = b.soldiers[i];
            if (x.side != y.side || x.type != y.type || !Near(x.position, y.position) || !Near(x.yaw, y.yaw))
                out << "soldier " << i << "\n";
        }
    if (count("vehicles", a.vehicles.size(), b.vehicles.size()))
        for (size_t i = 0; i < a.vehicles.size(); ++i)
            if (a.vehicles[i].type != b.vehicles[i].type || !Near(a.vehicles[i].position, b.vehicles[i].position))
                out << "vehicle " << i << "\n";
    if (count("generic", a.generic.size(), b.generic.size()))
        for (size_t i = 0; i < a.generic.size(); ++i) {
            const LevelGeneric &x = a.generic[i], &y = b.generic[i];
            // The model path has to match letter for letter; position and heading need only be
            // near.
            if (x.model != y.model || x.kind != y.kind || !Near(x.position, y.position) || !Near(x.yaw, y.yaw))
                out << "generic " << i << " " << x.model << "\n";
        }
    // The world keeps weapons and grenades on two lists: the file's mix of
    // them is not part of the world.
    auto byKind = [](std::vector<LevelItem> items) {
        // The sort is stable: rows of one item type keep their order, so row i can still be
        // compared with row i. For types 1, 0, 1 the result is the 0 row, then the two 1 rows in
        // their old order. The lambda takes its list by value, so the records compared stay as
        // they were.
        std::stable_sort(items.begin(), items.end(),
                         [](const LevelItem& x, const LevelItem& y) { return x.itemType < y.itemType; });
        return items;
    };
    const std::vector<LevelItem> itemsA = byKind(a.items), itemsB = byKind(b.items);
    // withItems comes first in the condition: when it is false, count() is not called and even a
    // differing number of items goes unreported.
    if (withItems && count("items", itemsA.size(), itemsB.size()))
        for (size_t i = 0; i < itemsA.size(); ++i) {
            const LevelItem &x = itemsA[i], &y = itemsB[i];
            if (x.itemType != y.itemType || x.weaponKind != y.weaponKind || !Near(x.position, y.position))
                out << "item " << i << "\n";
        }
    if (count("spawns", a.spawns.size(), b.spawns.size()))
        for (size_t i = 0; i < a.spawns.size(); ++i) {
            const LevelSpawn &x = a.spawns[i], &y = b.spawns[i];
            // The sizes of the point lists are part of this test because the loop below runs while
            // same holds, and so reads y.points[p] only when both lists have equal length.
            bool same = x.side == y.side && Near(x.interval, y.interval) && x.count == y.count &&
                        x.points.size() == y.points.size();
            for (size_t p = 0; same && p < x.points.size(); ++p) same = Near(x.points[p], y.points[p]);
            if (!same) out << "spawn " << i << "\n";
        }
    if (count("goals", a.goals.size(), b.goals.size()))
        for (size_t i = 0; i < a.goals.size(); ++i) {
            const LevelGoal &x = a.goals[i], &y = b.goals[i];
            if (x.side != y.side || x.minimum != y.minimum || !Near(x.radius, y.radius) || !Near(x.position, y.position))
                out << "goal " << i << "\n";
        }
    // The three area lists have one record type, so a table of references lets one loop compare
    // them all without copying the lists.
    const struct {
        const char* what;
        const std::vector<LevelArea>& x;
        const std::vector<LevelArea>& y;
    } areas[] = {{"waters", a.waters, b.waters}, {"grasses", a.grasses, b.grasses}, {"trees", a.trees, b.trees}};
    for (const auto& list : areas)
        if (count(list.what, list.x.size(), list.y.size()))
            for (size_t i = 0; i < list.x.size(); ++i) {
                // One area gives at most one line in the report, whether its density or one or
                // more of its four corners differ.
                bool same = Near(list.x[i].density, list.y[i].density);
                for (int c = 0; c < 4; ++c) same = same && Near(list.x[i].corners[c], list.y[i].corners[c]);
                if (!same) out << list.what << " " << i << "\n";
            }
    const struct {
        const char* what;
        const std::vector<LevelMarker>& x;
        const std::vector<LevelMarker>& y;
    } markers[] = {{"flags", a.flags, b.flags}, {"control points", a.controlPoints, b.controlPoints}};
    for (const auto& list : markers) {
        // The first letter of the label tells the two entries apart: "flags" is skipped along with
        // the items, "control points" is compared in either case.
        if (!withItems && list.what[0] == 'f') continue;
        if (count(list.what, list.x.size(), list.y.size()))
            for (size_t i = 0; i < list.x.size(); ++i)
                if (list.x[i].side != list.y[i].side || !Near(list.x[i].position, list.y[i].position) ||
                    !Near(list.x[i].yaw, list.y[i].yaw))
                    out << list.what << " " << i << "\n";
    }
    // Compared exactly, not within the tolerance: these densities can be far smaller than 0.051
    // (0.000600 in a test below), and Near would call almost any two of them equal.
    if (a.hasProcedural != b.hasProcedural || a.treeDensity != b.treeDensity || a.rockDensity != b.rockDensity ||
        a.grassValue != b.grassValue)
        out << "procedural\n";
    return out.str();
}

// Reads a file into a bare record, with no world involved, so a test can tell what the text says
// from what the world made of it. The record counts only when the result is true: a file that does
// not open leaves it untouched.
bool ReadBack(const std::string& path, LevelFile* out) {
    DataTextReader reader;
    return reader.Open(path) && ReadLevelFile(reader, LevelLoadMask::kAll, true, out);
}

// Takes a path with forward slashes, as the host's file system has it, unlike the game's backslash
// paths. Binary mode keeps line ends as they are on disk; a file that cannot be opened gives an
// empty string.
std::string ReadHostFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The count line of a section in a written text, -1 without the section.
int WrittenCount(const std::string& text, const std::string& key) {
    // The 6 below is the length of "\ncnt: ". For "Flags\ncnt: 1" the number starts 5 + 6 = 11
    // characters after the match, and atoi stops at the line end. The key is found anywhere in the
    // text, so it must be the section's full name: "Items" would also match the end of "Dropped
    // Items".
    const size_t at = text.find(key + "\ncnt: ");
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + key.size() + 6);
}

// Works on the fixture's world with the path CaptureLevel, FormatLevelFile or SaveWorldLevel, then
// a load and a second capture. Comparing captures, not texts, lets rounding pass while a lost or
// moved row fails.
class LevelWriterTest : public WorldTest {
protected:
    // The sample levels (copied: the test saves beside them) and the
    // game's own tables.
    void UseGameData() {
        // These assertions leave just this helper when they fail. The caller has to wrap the call
        // in ASSERT_NO_FATAL_FAILURE, or the test would go on without its data.
        ASSERT_TRUE(CopyTreeData({"levels"}));
        ASSERT_TRUE(LinkTreeData({"stats", "models/land", "models/objects"}, {"models/objects/flag_base.mbm"}));
        ASSERT_TRUE(ShareGameCaches());
        ASSERT_TRUE(LoadShippedUnitTables());
    }
};

// Three comparisons per level narrow down a failure: file against loaded world points at the load
// or the capture, loaded world against written file at the writer, and the first world against the
// one loaded again at the whole round trip.
TEST_F(LevelWriterTest, EverySampleLevelSavedAndLoadedAgainIsTheSameWorld) {
    ASSERT_NO_FATAL_FAILURE(UseGameData());
    std::vector<std::string> levels;
    for (const auto& entry : fs::directory_iterator("data/levels"))
        if (entry.path().extension() == ".txt") levels.push_back("data\\levels\\" + entry.path().filename().string());
    // A directory is listed in no fixed order; sorting makes runs repeatable. The list is complete
    // before the first save, so saved.txt, written into the same folder below, is not taken for a
    // sample level.
    std::sort(levels.begin(), levels.end());
    ASSERT_GE(levels.size(), 11u);
    for (const std::string& path : levels) {
        SCOPED_TRACE(path);
        LevelFile original;
        ASSERT_TRUE(ReadBack(path, &original));
        // Clears what earlier steps reported, so the check for an empty problem list further down
        // speaks for this level's load, save and reading back.
        ClearDataProblems();
        ASSERT_TRUE(world->LoadLevel(path, LevelLoadMask::kAll)) << ProblemText();
        // Captured before the second load replaces what the world holds; the later comparisons use
        // this record as the expected state.
        const LevelFile loaded = CaptureLevel(*world);
        // Items and flags are compared with the file once the world places them.
        const bool worldPlacesItems = original.items.size() + original.flags.size() == 0 ||
                                      loaded.items.size() + loaded.flags.size() > 0;
        EXPECT_EQ(Differences(original, loaded, worldPlacesItems), "") << "the world as loaded";

        // Each level is saved over the file of the one before, so from the second level on this
        // also replaces an existing file.
        ASSERT_TRUE(SaveWorldLevel(*world, "data\\levels\\saved.txt")) << ProblemText();
        LevelFile written;
        ASSERT_TRUE(ReadBack("data\\levels\\saved.txt", &written)) << ProblemText();
        EXPECT_TRUE(Problems().empty()) << ProblemText();
        EXPECT_EQ(Differences(loaded, written, true), "") << "the file written";

        ASSERT_TRUE(world->LoadLevel("data\\levels\\saved.txt", LevelLoadMask::kAll)) << ProblemText();
        EXPECT_EQ(Differences(loaded, CaptureLevel(*world), true), "") << "the world loaded again";
        // The number of sides is not part of Differences, so it is checked by itself against the
        // file first read.
        EXPECT_EQ(world->GetSideCount(), original.sideCount);
    }
}

// Membership in the control-point list decides, not the model: a plain
// object with the flag-base model stays in Generic and every count is the
// number of rows below it.
TEST_F(LevelWriterTest, GenericAndControlPointCountsAreTheRowsWritten) {
    ASSERT_TRUE(LinkObjectModels());
    const struct {
        // The zeros matter: WrittenCount gives -1 for a missing section, so the expected 0 means
        // that an empty section still has its heading and count line.
        int plain, flagBaseGeneric, controlPoints;
    } cases[] = {{3, 0, 2}, {2, 1, 2}, {0, 2, 0}, {0, 0, 3}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.plain) + " plain, " + std::to_string(c.flagBaseGeneric) +
                     " flag-base generic, " + std::to_string(c.controlPoints) + " control points");
        // The single "h" fills the line where a section has its column headings; rows start on the
        // line after it.
        std::string text = "Soldiers\ncnt: 2\nh\n0\t0\t(0,0,0)\t0\n1\t0\t(9,0,0)\t0\n";
        text += "Generic\ncnt: " + std::to_string(c.plain + c.flagBaseGeneric) + "\nh\n";
        for (int i = 0; i < c.plain; ++i) text += "data\\models\\objects\\crate.mbm\t1\t(" + std::to_string(i) + ",5,0)\t0.5\n";
        for (int i = 0; i < c.flagBaseGeneric; ++i)
            text += "data\\models\\objects\\flag_base.mbm\t2\t(" + std::to_string(i) + ",7,0)\t0\n";
        text += "ControlPoints\ncnt: " + std::to_string(c.controlPoints) + "\nh\n";
        // Sides alternate 0, 1, 0, so a control point that swapped places with its neighbour would
        // show up by its side as well as by its position.
        for (int i = 0; i < c.controlPoints; ++i) text += std::to_string(i % 2) + "\t(" + std::to_string(i) + ",9,0)\t0\n";
        text += "Procedural\nh\n0\t0\t0\n";
        ASSERT_TRUE(LoadText(text)) << ProblemText();
        const LevelFile before = CaptureLevel(*world);

        const std::string written = FormatLevelFile(before);
        // For the case {2, 1, 2} this is 3: the flag-base object counts with the two crates, and
        // the two control points have their own section.
        EXPECT_EQ(WrittenCount(written, "Generic"), c.plain + c.flagBaseGeneric);
        EXPECT_EQ(WrittenCount(written, "ControlPoints"), c.controlPoints);
        ASSERT_TRUE(LoadText(written)) << ProblemText();
        EXPECT_TRUE(Problems().empty()) << ProblemText();
        EXPECT_EQ(world->controlPoints.size(), static_cast<size_t>(c.controlPoints));
        EXPECT_EQ(Differences(before, CaptureLevel(*world), true), "");
    }
}

TEST_F(LevelWriterTest, FlagsGrenadesAndHeadingsGoWhereTheReaderLooks) {
    ASSERT_TRUE(LoadText("Soldiers\ncnt: 2\nh\n0\t0\t(0,0,0)\t0.5\n1\t0\t(9,0,0)\t-2.25\n"
                         "Vehicles\ncnt: 1\nh\n0\t(20,0,0)\t1.5\nProcedural\nh\n0\t0\t0\n"));
    // Made and dropped like the rifle below, yet expected in another section: a flag goes to
    // Flags, the rifle and the grenade to Dropped Items.
    Weapon* flag = world->CreateWeapon(kWeaponFlag, 1);
    flag->flagSide = 1;
    const Vector3 flagAt{4.0f, 4.0f, 0.0f};
    flag->SetPosition(&flagAt);
    world->AddDroppedWeapon(flag);
    Weapon* rifle = world->CreateWeapon(2, 1);
    world->AddDroppedWeapon(rifle);
    world->AddDroppedGrenade(world->CreateGrenade());
    // Set by hand because the 1.5 in the text above is not taken up by the load. Without this the
    // capture would have an unturned vehicle, and the written row could not show that a heading is
    // saved.
    world->vehicles[0]->SetYaw(1.5f);

    const LevelFile level = CaptureLevel(*world);
    ASSERT_EQ(level.flags.size(), 1u);
    EXPECT_EQ(level.flags[0].side, 1);
    ASSERT_EQ(level.items.size(), 2u) << "the flag is not a dropped item";
    // Weapons come before grenades in the capture: type 0 with the rifle's kind 2, then type 1.
    EXPECT_EQ(level.items[0].itemType, 0);
    EXPECT_EQ(level.items[0].weaponKind, 2);
    EXPECT_EQ(level.items[1].itemType, 1);
    EXPECT_NEAR(level.soldiers[1].yaw, -2.25f, 1e-4f);

    const std::string text = FormatLevelFile(level);
    EXPECT_NE(text.find("\n0\t(20.00,0.00,0.00)\t1.50\n"), std::string::npos) << "the vehicle's heading is written";
    EXPECT_EQ(WrittenCount(text, "Dropped Items"), 2);
    EXPECT_EQ(WrittenCount(text, "Flags"), 1);
    ASSERT_TRUE(LoadText(text)) << ProblemText();
    ASSERT_EQ(world->vehicles.size(), 1u);
    EXPECT_NEAR(world->vehicles[0]->GetYaw(), 0.0f, 1e-5f) << "a loaded vehicle stands unturned";
    // Looser than the check before the save: two decimals in the text may move the heading by
    // 0.005.
    EXPECT_NEAR(CaptureLevel(*world).soldiers[1].yaw, -2.25f, 0.006f);
}

// The goal rows are given in the order 2, 0, 1 so that the capture has to put them in order of
// side.
TEST_F(LevelWriterTest, AreasKeepTheirDensityAndGoalsGoSideBySide) {
    ASSERT_TRUE(LoadText("Soldiers\ncnt: 3\nh\n0\t0\t(0,0,0)\t0\n1\t0\t(9,0,0)\t0\n2\t0\t(9,9,0)\t0\n"
                         "Goals\ncnt: 3\nh\n2\t1\t4.0\t(1,2,3)\n0\t3\t20.0\t(4,5,6)\n1\t2\t8.5\t(7,8,9)\n"
                         "Grasses\ncnt: 1\nh\n(0,0,0)\t(10,0,0)\t(10,10,0)\t(0,10,0)\t0.6\n"
                         "Trees\ncnt: 1\nh\n(0,0,0)\t(5,0,0)\t(5,5,0)\t(0,5,0)\t0.02\n"
                         "Procedural\nh\n0.000600\t0.000800\t9.000000\n"))
        << ProblemText();
    const LevelFile level = CaptureLevel(*world);
    ASSERT_EQ(level.goals.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(level.goals[i].side, i);
    // The row of side 0, second in the text, asks for 3; it now stands first. Likewise the radius
    // 8.5 below comes from the row of side 1, last in the text.
    EXPECT_EQ(level.goals[0].minimum, 3);
    EXPECT_FLOAT_EQ(level.goals[1].radius, 8.5f);
    ASSERT_EQ(level.grasses.size(), 1u);
    EXPECT_FLOAT_EQ(level.grasses[0].density, 0.6f);
    const std::string text = FormatLevelFile(level);
    // Area corners are written with one decimal, unlike the two of unit positions, and the density
    // follows the fourth corner.
    EXPECT_NE(text.find("(0.0,10.0,0.0)\t0.6\n"), std::string::npos);
    // Six decimals here: with the one or two used elsewhere, 0.000600 would be written as zero and
    // the exact comparison of these values would fail.
    EXPECT_NE(text.find("\nProcedural\ntree\trock\tgrass\n0.000600\t0.000800\t9.000000\n"), std::string::npos);
    ASSERT_TRUE(LoadText(text)) << ProblemText();
    EXPECT_EQ(Differences(level, CaptureLevel(*world), true), "");
}

// A save goes through a temporary file: one that cannot be written is
// reported and leaves what was there, and nothing else behind.
TEST_F(LevelWriterTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    ASSERT_TRUE(LoadText("Soldiers\ncnt: 1\nh\n0\t0\t(0,0,0)\t0\n"));
    WriteGameFile("data\\levels\\kept.txt", "old level");
    // A folder with a file in it stands where the first refused save wants to put its result, so
    // that save cannot replace it.
    fs::create_directories("data/levels/busy");
    WriteGameFile("data\\levels\\busy\\inside.txt", "x");
    // Two reasons for refusal: a place that cannot be written, and a path that leaves data. The
    // last one begins with data but climbs out again: one ".." cancels the folder, the next goes
    // above it.
    const struct {
        const char* path;
        const char* problem;
    } refused[] = {
        {"data\\levels\\busy", "cannot write"},
        {"data\\no such folder\\a.txt", "cannot write"},
        {"..\\outside.txt", "not a file under data"},
        {"data\\..\\..\\outside.txt", "not a file under data"},
    };
    for (const auto& r : refused) {
        // Emptied before each save, so a message from the previous path cannot satisfy the check
        // for this one.
        ClearDataProblems();
        EXPECT_FALSE(SaveWorldLevel(*world, r.path)) << r.path;
        EXPECT_TRUE(HasProblem(r.problem)) << r.path << ": " << ProblemText();
    }
    EXPECT_EQ(ReadHostFile("data/levels/busy/inside.txt"), "x");
    EXPECT_FALSE(fs::exists("../outside.txt"));

    // The same world is then saved over an existing file, which shows that the refusals above came
    // from the paths and not from the level.
    ASSERT_TRUE(SaveWorldLevel(*world, "data\\levels\\kept.txt"));
    // rfind with position 0 tests only the start of the text: 0 means that it begins with the new
    // section and "old level" is gone.
    EXPECT_EQ(ReadHostFile("data/levels/kept.txt").rfind("Soldiers\ncnt: 1\n", 0), 0u);
    // Looked at after the refusals and the good save together, so a temporary file left in this
    // folder by either would be found.
    for (const auto& entry : fs::directory_iterator("data/levels"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
