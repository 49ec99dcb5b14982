// The level file reader: sections in any order and with any line ends, the
// section mask, and a table of broken files, each refused line by line or
// as a whole with a message naming the fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "world/level_file.h"
#include "world/world.h"
#include "world_fixture.h"

namespace {

// A level as the editor writes it; every section the reader knows.
const char* const kFullLevel =
    "Terrain\ncnt: 1\nfilename\ndata\\models\\land\\field.mbm\n\n"
    "Soldiers\ncnt: 3\ntarvel\ttype\tpos\trot\n"
    "0\t0\t(0.00,0.00,3.00)\t0.00\n0\t1\t(3.00,2.00,3.00)\t0.00\n1\t2\t(40.00,10.00,3.00)\t3.14\n\n"
    "Vehicles\ncnt: 1\ntype\tpos\trot\n0\t(10.00,-6.00,3.00)\t1.50\n\n"
    "Generic\ncnt: 1\nfilename\tifMobile\tpos\trot\ndata\\models\\objects\\crate.mbm\t1\t(6.00,6.00,3.00)\t0.50\n\n"
    "Dropped Items\ncnt: 2\nitemtype\ttype\tpos\trot\n0\t2\t(2.00,-2.00,3.00)\t0.00\n1\t0\t(2.00,-3.00,3.00)\t0.00\n\n"
    "Spawns\ncnt: 1\ntarvel\tspawntime\tspawncnt\tpositions\n1\t5.0\t10\t2,(40.0,10.0,3.0),(45.0,12.0,3.0)\n\n"
    "Goals\ncnt: 1\ntarvel\tmin\tradius\tpos\n1\t2\t10.0\t(0.0,0.0,3.0)\n\n"
    "Waters\ncnt: 1\npos1\tpos2\tpos3\tpos4\n(0.0,0.0,-1.0)\t(10.0,0.0,-1.0)\t(10.0,10.0,-1.0)\t(0.0,10.0,-1.0)\n\n"
    "Grasses\ncnt: 1\npos1\tpos2\tpos3\tpos4\tdensity\n(0.0,0.0,0.0)\t(5.0,0.0,0.0)\t(5.0,5.0,0.0)\t(0.0,5.0,0.0)\t0.5\n\n"
    "Trees\ncnt: 2\npos1\tpos2\tpos3\tpos4\tdensity\n(0.0,0.0,0.0)\t(5.0,0.0,0.0)\t(5.0,5.0,0.0)\t(0.0,5.0,0.0)\t0.5\n"
    "(1.0,0.0,0.0)\t(5.0,0.0,0.0)\t(5.0,5.0,0.0)\t(1.0,5.0,0.0)\t0.5\n\n"
    "Flags\ncnt: 1\ntarvel\tpos\trot\n1\t(20.00,20.00,1.00)\t0.00\n\n"
    "ControlPoints\ncnt: 1\ntarvel\tpos\trot\n0\t(-20.00,20.00,1.00)\t0.00\n\n"
    "Procedural\ntree\trock\tgrass\n0.001000\t0.002000\t3.000000\n";

// The counts of every list, for comparing two reads.
std::vector<size_t> Shape(const LevelFile& l) {
    // The order matters, because the tests compare against bare number lists: terrain and
    // procedural count as 0 or 1, and the side count comes last. The full level gives 1, 1, 3, 1,
    // 1, 2, 1, 1, 1, 2, 1, 1, 1, 2.
    return {l.waters.size(), l.hasTerrain, l.soldiers.size(), l.vehicles.size(), l.generic.size(), l.items.size(),
            l.spawns.size(), l.goals.size(), l.grasses.size(), l.trees.size(), l.flags.size(),
            l.controlPoints.size(), l.hasProcedural, static_cast<size_t>(l.sideCount)};
}

class LevelFileTest : public WorldDataTest {
protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        SetDataProblemEcho(false);  // the tests read the problems themselves
        WriteSmallUnitTables();
        // Drops anything reported while the tables were written, so a test sees only the problems
        // of its own reads.
        ClearDataProblems();
    }
    void TearDown() override {
        // The echo setting is not part of the fixture and would otherwise stay off for the tests
        // that run after these.
        SetDataProblemEcho(true);
        WorldDataTest::TearDown();
    }
    // Reads from memory, under the name that the messages are later checked for.
    bool Read(const std::string& text, uint8_t mask, LevelFile* out) {
        DataTextReader reader("test.txt", text);
        return ReadLevelFile(reader, mask, false, out);
    }
};

TEST_F(LevelFileTest, ReadsEverySectionWithItsFields) {
    LevelFile l;
    ASSERT_TRUE(Read(kFullLevel, LevelLoadMask::kAll, &l)) << ProblemText();
    // The final 2 is the side count, which comes from the soldier lines: their sides are 0, 0 and
    // 1.
    EXPECT_EQ(Shape(l), (std::vector<size_t>{1, 1, 3, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2}));
    EXPECT_EQ(l.terrain, "data\\models\\land\\field.mbm");
    EXPECT_EQ(l.soldiers[2].side, 1);
    EXPECT_EQ(l.soldiers[2].type, 2);
    EXPECT_FLOAT_EQ(l.soldiers[2].position.x, 40.0f);
    EXPECT_FLOAT_EQ(l.soldiers[2].yaw, 3.14f);
    EXPECT_EQ(l.generic[0].model, "data\\models\\objects\\crate.mbm");
    // The ifMobile column ends up in kind.
    EXPECT_EQ(l.generic[0].kind, 1);
    EXPECT_FLOAT_EQ(l.generic[0].yaw, 0.5f);
    // The first column tells a weapon (0) from a grenade (1), and the second gives the kind within
    // that table.
    EXPECT_EQ(l.items[0].itemType, 0);
    EXPECT_EQ(l.items[0].weaponKind, 2);
    EXPECT_EQ(l.items[1].itemType, 1);
    // The last column starts with the number of points, so 2,(40.0,10.0,3.0),(45.0,12.0,3.0) is
    // one count followed by six coordinates.
    ASSERT_EQ(l.spawns[0].points.size(), 2u);
    EXPECT_FLOAT_EQ(l.spawns[0].points[1].x, 45.0f);
    EXPECT_FLOAT_EQ(l.spawns[0].interval, 5.0f);
    EXPECT_EQ(l.spawns[0].count, 10);
    EXPECT_EQ(l.goals[0].minimum, 2);
    EXPECT_FLOAT_EQ(l.waters[0].corners[2].y, 10.0f);
    EXPECT_FLOAT_EQ(l.trees[1].corners[0].x, 1.0f);
    EXPECT_FLOAT_EQ(l.grassValue, 3.0f);
    // A sound level must leave no message at all; a successful return alone does not show that,
    // since skipped lines also return true.
    EXPECT_TRUE(Problems().empty()) << ProblemText();
}

// Another order, CR LF endings, extra lines between sections: the same
// level.
TEST_F(LevelFileTest, OrderLineEndsAndBlankLinesDoNotMatter) {
    LevelFile plain;
    ASSERT_TRUE(Read(kFullLevel, LevelLoadMask::kAll, &plain));
    std::string text = kFullLevel;
    const size_t split = text.find("Waters");
    // Waters to Procedural now come first and Terrain to Goals last. Soldiers stays ahead of
    // Spawns and Goals, the two sections that need its sides. The note between the halves belongs
    // to no section and has to be passed over.
    std::string reordered = text.substr(split) + "\n\n\nsome note\n" + text.substr(0, split);
    std::string crlf;
    for (char c : reordered) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    for (const std::string& variant : {reordered, crlf}) {
        LevelFile l;
        ASSERT_TRUE(Read(variant, LevelLoadMask::kAll, &l)) << ProblemText();
        EXPECT_EQ(Shape(l), Shape(plain));
        // Shape only counts entries. Comparing the path as well shows that no carriage return
        // stays stuck to the end of a line's text.
        EXPECT_EQ(l.terrain, plain.terrain);
    }
}

TEST_F(LevelFileTest, TheMaskGuardsItsSectionsOnly) {
    struct Case {
        uint8_t mask;
        // In the order of Shape. Waters, grasses, trees, flags, control points and the procedural
        // values are the same in each row, even with mask 0. The goal has no bit of its own here:
        // it survives under 30 because the soldiers are read and side 1 exists, and it goes under
        // 0 because they are not.
        std::vector<size_t> shape;
    } cases[] = {
        {LevelLoadMask::kAll, {1, 1, 3, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2}},
        // The in-game restart: soldiers, objects, items and vehicles.
        {30, {1, 0, 3, 1, 1, 2, 0, 1, 1, 2, 1, 1, 1, 2}},
        // Terrain only: no soldiers, so no side, so the goal goes.
        {LevelLoadMask::kTerrain, {1, 1, 0, 0, 0, 0, 0, 0, 1, 2, 1, 1, 1, 0}},
        {0, {1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        LevelFile l;
        ASSERT_TRUE(Read(kFullLevel, c.mask, &l));
        EXPECT_EQ(Shape(l), c.shape) << "mask " << int(c.mask);
    }
}

TEST_F(LevelFileTest, SplitsAtTabsCommasAndParentheses) {
    const struct {
        // A run of separators counts as one and gives no empty tokens, so a line of nothing but
        // separators splits into nothing. A space is no separator, which keeps a file name such as
        // my crate.mbm whole.
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"0\t1\t(2.0,3.0,4.0)\t5", {"0", "1", "2.0", "3.0", "4.0", "5"}},
        {"((,,\t\t))", {}},
        {"data\\models\\my crate.mbm\t1", {"data\\models\\my crate.mbm", "1"}},
        {"", {}},
        {"1,(2,3,4),(5,6,7)", {"1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLevelLine(c.line), c.tokens) << c.line;
}

// One broken line or section each, with what survives and what is said.
TEST_F(LevelFileTest, BrokenLinesAreSkippedWithAMessage) {
    // Announces two soldiers but holds only one, so each case supplies the second line. A broken
    // second line leaves 1 soldier; a good one leaves 2 and puts the fault in the section after
    // it.
    const std::string soldierHead = "Soldiers\ncnt: 2\nh\n0\t0\t(0,0,1)\t0\n";
    // The fields of the second line are good; the 600 spaces alone bring it to 613 characters, so
    // its length is the only reason to refuse it.
    const std::string longLine = "Soldiers\ncnt: 2\nh\n0\t0\t(0,0,1)\t0\n0\t0\t(0,0,1)\t0" + std::string(600, ' ') + "\n";
    const struct {
        const char* what;
        std::string text;
        // What must be left after the read. A section whose only line is broken ends up with 0
        // entries, while the soldiers before it are kept.
        size_t soldiers, generic, spawns, goals, items, procedural;
        // Part of the expected message, matched as a piece of text, so the wording around it may
        // change.
        const char* problem;
    } cases[] = {
        {"negative side", soldierHead + "-1\t0\t(0,0,1)\t0\n", 1, 0, 0, 0, 0, 0, "side -1"},
        {"side beyond the cap", soldierHead + "99\t0\t(0,0,1)\t0\n", 1, 0, 0, 0, 0, 0, "side 99"},
        {"unknown soldier type", soldierHead + "0\t5\t(0,0,1)\t0\n", 1, 0, 0, 0, 0, 0, "soldier type 5"},
        {"too few fields", soldierHead + "0\t0\t(0,0)\n", 1, 0, 0, 0, 0, 0, "too few fields"},
        {"far away", soldierHead + "0\t0\t(1e30,0,1)\t0\n", 1, 0, 0, 0, 0, 0, "outside the battlefield"},
        {"fewer lines than the count", "Soldiers\ncnt: 5\nh\n0\t0\t(0,0,1)\t0\n", 1, 0, 0, 0, 0, 0, "ends after 1 of 5"},
        {"a count line over 19 characters", "Soldiers\ncnt:                 2\nh\n0\t0\t(0,0,1)\t0\n", 0, 0, 0, 0, 0,
         0, "longer than 19"},
        {"no count", "Soldiers\ncnt: lots\nh\n0\t0\t(0,0,1)\t0\n", 0, 0, 0, 0, 0, 0, "has no count"},
        {"a data line over 511 characters", longLine, 1, 0, 0, 0, 0, 0, "longer than 511"},
        {"model outside data", soldierHead + "0\t0\t(0,0,1)\t0\nGeneric\ncnt: 1\nh\n..\\..\\etc\\passwd\t0\t(0,0,0)\t0\n",
         2, 0, 0, 0, 0, 0, "not a file under data"},
        {"model with a host path", soldierHead + "0\t0\t(0,0,1)\t0\nGeneric\ncnt: 1\nh\n/etc/passwd\t0\t(0,0,0)\t0\n", 2, 0,
         0, 0, 0, 0, "not a file under data"},
        {"model climbing out of data",
         soldierHead + "0\t0\t(0,0,1)\t0\nGeneric\ncnt: 1\nh\ndata\\..\\..\\x.mbm\t0\t(0,0,0)\t0\n", 2, 0, 0, 0, 0, 0,
         "not a file under data"},
        {"spawn naming more points than it holds",
         soldierHead + "0\t0\t(0,0,1)\t0\nSpawns\ncnt: 1\nh\n0\t5.0\t3\t4,(1,2,3)\n", 2, 0, 0, 0, 0, 0, "names 4 points"},
        {"spawn with a negative point count",
         soldierHead + "0\t0\t(0,0,1)\t0\nSpawns\ncnt: 1\nh\n0\t5.0\t3\t-2,(1,2,3)\n", 2, 0, 0, 0, 0, 0, "names -2 points"},
        {"spawn of a side without soldiers",
         soldierHead + "0\t0\t(0,0,1)\t0\nSpawns\ncnt: 1\nh\n5\t5.0\t3\t1,(1,2,3)\n", 2, 0, 0, 0, 0, 0, "side 5 has no soldiers"},
        {"goal of a side without soldiers", soldierHead + "0\t0\t(0,0,1)\t0\nGoals\ncnt: 1\nh\n1\t2\t10\t(0,0,0)\n", 2, 0, 0,
         0, 0, 0, "side 1 has no soldiers"},
        {"unknown weapon kind", soldierHead + "0\t0\t(0,0,1)\t0\nDropped Items\ncnt: 1\nh\n0\t9\t(0,0,0)\t0\n", 2, 0, 0, 0,
         0, 0, "weapon kind 9"},
        {"procedural without numbers", soldierHead + "0\t0\t(0,0,1)\t0\nProcedural\nh\n0.1\n", 2, 0, 0, 0, 0, 0,
         "Procedural: too few fields"},
        {"procedural out of range", soldierHead + "0\t0\t(0,0,1)\t0\nProcedural\nh\n50\t0\t0\n", 2, 0, 0, 0, 0, 0,
         "out of range"},
    };
    for (const auto& c : cases) {
        // Needed for each case, since several expect the same words: three of them look for "not a
        // file under data", and the second and third could pass on the message of the first.
        ClearDataProblems();
        LevelFile l;
        // A broken line never fails the read. Even the two cases with a bad count line, which
        // leave no soldiers, still succeed, whereas a file with only a lower-case heading is
        // refused in the next test.
        ASSERT_TRUE(Read(c.text, LevelLoadMask::kAll, &l)) << c.what;
        EXPECT_EQ(l.soldiers.size(), c.soldiers) << c.what;
        EXPECT_EQ(l.generic.size(), c.generic) << c.what;
        EXPECT_EQ(l.spawns.size(), c.spawns) << c.what;
        EXPECT_EQ(l.goals.size(), c.goals) << c.what;
        EXPECT_EQ(l.items.size(), c.items) << c.what;
        EXPECT_EQ(static_cast<size_t>(l.hasProcedural), c.procedural) << c.what;
        EXPECT_TRUE(HasProblem(c.problem)) << c.what << ": " << ProblemText();
        EXPECT_TRUE(HasProblem("test.txt:")) << c.what << ": messages name the file";
    }
}

// Files that make no level: refused whole.
TEST_F(LevelFileTest, FilesThatAreNoLevelAreRefused) {
    const struct {
        const char* what;
        // A std::string and not a plain pointer, because the binary case holds zero bytes and must
        // pass its length of 10; measured as a C string it would end after 7. Its literal is split
        // after the 7f escape because the E that follows is a hex digit and would be taken into
        // the escape.
        std::string text;
        const char* problem;
    } cases[] = {
        {"empty", "", "not a level file"},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "not a level file"},
        {"keys in the wrong case", "soldiers\ncnt: 1\nh\n0\t0\t(0,0,1)\t0\n", "not a level file"},
        {"terrain outside data", "Terrain\ncnt: 1\nh\nC:\\Windows\\land.mbm\n", "terrain cannot be used"},
    };
    for (const auto& c : cases) {
        ClearDataProblems();
        LevelFile l;
        // Terrain that cannot be used refuses the whole file, unlike an object's model outside
        // data, which costs only its own line.
        EXPECT_FALSE(Read(c.text, LevelLoadMask::kAll, &l)) << c.what;
        EXPECT_TRUE(HasProblem(c.problem)) << c.what << ": " << ProblemText();
    }
}

// Values that would break play are held in range.
TEST_F(LevelFileTest, SpawnAndGoalValuesAreClamped) {
    LevelFile l;
    // The soldier gives side 0 a member; without him the spawn and the goal would be dropped
    // before their values mattered.
    ASSERT_TRUE(Read("Soldiers\ncnt: 1\nh\n0\t0\t(0,0,1)\t0\n"
                     "Spawns\ncnt: 1\nh\n0\t-5.0\t-3\t1,(1,2,3)\n"
                     "Goals\ncnt: 1\nh\n0\t2\t-10\t(0,0,0)\n",
                     LevelLoadMask::kAll, &l));
    // The line is kept and its values raised to 0: interval -5.0 and count -3 both become 0. That
    // differs from a negative number of points, which drops the spawn altogether.
    ASSERT_EQ(l.spawns.size(), 1u);
    EXPECT_EQ(l.spawns[0].interval, 0.0f);
    EXPECT_EQ(l.spawns[0].count, 0);
    ASSERT_EQ(l.goals.size(), 1u);
    // A radius of -10 is held at 0 in the same way.
    EXPECT_EQ(l.goals[0].radius, 0.0f);
}

}  // namespace
