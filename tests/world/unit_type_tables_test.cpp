// The five unit tables: rows as the files give them, the paths they build,
// and what broken files and values come out as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "world/unit_type_tables.h"
#include "world_test_support.h"

namespace {

using UnitTablesTest = WorldDataTest;

// Every row, the last one too, ends in CR LF, so {"a", "b"} becomes "a\r\nb\r\n". A loader that
// kept the CR would carry it into the last field of each row.
std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

TEST_F(UnitTablesTest, WeaponRowGivesEveryColumnAndItsPaths) {
    // The first line holds the row count after a tab and the second is a heading that yields no
    // row, so MachineGun gets index 0.
    WriteGameFile("data\\stats\\weapons.txt",
                  Lines({"weapons\t1", "name\ticon\tmodel\tclip\ttotal\tmax\treload\tinterval\tdamage\tmass\tx\tspeed",
                         "MachineGun\tmg.png\tmg.mbm\t30\t120\t240\t2\t0.1\t10\t5\t0\t300"}));
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    ASSERT_EQ(WeaponTypeTable::Count(), 1);
    const WeaponType* w = WeaponTypeTable::Get(0);
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name, "MachineGun");
    EXPECT_EQ(w->icon, "data\\ui\\mg.png");
    EXPECT_EQ(w->model, "data\\models\\weapons\\mg.mbm");
    // The three ammunition columns hold different numbers, 30, 120 and 240, so a loader that
    // swapped two of them would be caught.
    EXPECT_EQ(w->clipSize, 30);
    EXPECT_EQ(w->totalAmmo, 120);
    EXPECT_EQ(w->maxReserve, 240);
    EXPECT_FLOAT_EQ(w->reloadTime, 2.0f);
    EXPECT_FLOAT_EQ(w->shotInterval, 0.1f);
    EXPECT_FLOAT_EQ(w->damage, 10.0f);
    EXPECT_FLOAT_EQ(w->mass, 5.0f);
    EXPECT_FLOAT_EQ(w->muzzleSpeed, 300.0f);
    // With one row, 1 is the first index past the end and -1 the one before the start. Both have
    // to come back as null, not as a neighbouring element.
    EXPECT_EQ(WeaponTypeTable::Get(1), nullptr);
    EXPECT_EQ(WeaponTypeTable::Get(-1), nullptr);
}

TEST_F(UnitTablesTest, SoldierRowsGetTheFixedLimbValues) {
    WriteGameFile("data\\stats\\soldiers.txt", Lines({"soldiers\t2", "heading", "Gunner\tsoldier.mbm\t7\t100\t3\t1.2",
                                                      "Swordsman\tsoldier.mbm\t0\t120\t3.5\t1.5"}));
    ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
    ASSERT_EQ(SoldierTypeTable::Count(), 2);
    const SoldierType* s = SoldierTypeTable::Get(1);
    EXPECT_EQ(s->name, "Swordsman");
    EXPECT_EQ(s->model, "data\\models\\characters\\soldier.mbm");
    EXPECT_FLOAT_EQ(s->health, 120.0f);
    EXPECT_FLOAT_EQ(s->speed, 3.5f);
    EXPECT_FLOAT_EQ(s->jumpHeight, 1.5f);
    // The third column is checked on Gunner, because the 0 of Swordsman would look the same as a
    // field that was not filled.
    EXPECT_EQ(SoldierTypeTable::Get(0)->unused, 7);
    // The rows have no limb columns, so these five numbers come from the loader and are the same
    // whatever the soldier's health. If kLimbCount grows past five, the missing entries here
    // become 0 and the loop fails on them.
    const float limbs[kLimbCount] = {50, 50, 25, 50, 25};
    for (int i = 0; i < kLimbCount; ++i) EXPECT_FLOAT_EQ(s->limbHealth[i], limbs[i]) << i;
}

// Icon fields of projectiles: text starting with 0 means none.
TEST_F(UnitTablesTest, ProjectileIconsAndColumns) {
    WriteGameFile("data\\stats\\projectiles.txt",
                  Lines({"projectiles\t3", "heading", "Bullet\t0\tbullet.mbm\t1\t0\t0\t0.3\t0\t0",
                         "Odd\t0x.png\tbullet.mbm\t1\t0\t0\t0.3\t0\t0",
                         "HandGrenade\tgren.png\tgrenade.mbm\t2\t1.5\t20\t0.4\t0.005\t-0.2"}));
    ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
    ASSERT_EQ(ProjectileTypeTable::Count(), 3);
    EXPECT_EQ(ProjectileTypeTable::GetIconPath(0), "");
    // "0x.png" would do as a file name, but its first character alone rules it out.
    EXPECT_EQ(ProjectileTypeTable::GetIconPath(1), "");
    EXPECT_EQ(ProjectileTypeTable::GetIconPath(2), "data\\ui\\gren.png");
    // Index 3 is one past the last row. It gives the same empty string as a row without an icon,
    // so a caller cannot tell the two apart by the path.
    EXPECT_EQ(ProjectileTypeTable::GetIconPath(3), "");
    const ProjectileType* p = ProjectileTypeTable::Get(2);
    EXPECT_EQ(p->model, "data\\models\\projectiles\\grenade.mbm");
    EXPECT_FLOAT_EQ(p->mass, 2.0f);
    EXPECT_FLOAT_EQ(p->flameGrowth, 1.5f);
    EXPECT_FLOAT_EQ(p->acceleration, 20.0f);
    EXPECT_FLOAT_EQ(p->restitution, 0.4f);
    EXPECT_FLOAT_EQ(p->drag, 0.005f);
    // A negative gravity factor is kept as written, whereas a negative drag is raised to 0 in the
    // clamp test further down.
    EXPECT_FLOAT_EQ(p->gravityFactor, -0.2f);
}

TEST_F(UnitTablesTest, VehicleRowsSplitAtParenthesesAndCommas) {
    // Parentheses and commas part fields just as tabs do, so this row reads as eight fields: Jeep,
    // jeep.mbm, 1.5, 2.5, 3.5, 4.5, 1 and Driver.
    WriteGameFile("data\\stats\\vehicles.txt",
                  Lines({"vehicles\t1", "name\tmodel\tparams\tn\tseats", "Jeep\tjeep.mbm\t(1.5,2.5,3.5,4.5)\t1\t(Driver)"}));
    ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
    const VehicleType* v = VehicleTypeTable::Get(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->model, "data\\models\\vehicles\\jeep.mbm");
    const float params[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v->params[k], params[k]);
    // Comparing the whole list also shows that the closing parenthesis neither sticks to the name
    // nor adds an empty seat after it.
    EXPECT_EQ(v->seatNames, std::vector<std::string>{"Driver"});
}

TEST_F(UnitTablesTest, GrenadeRowAndSeparatorRuns) {
    // Two tabs count as one separator: a column cannot be left empty.
    WriteGameFile("data\\stats\\grenades.txt",
                  Lines({"grenades\t\t1", "heading", "Grenade\t\tgren.png\tgrenade.mbm\t2\t4\t0\t100\t15\t2.5"}));
    // The count line and the row both hold a double tab. If each tab counted, the row count would
    // be read from an empty field, and the icon would be empty with every later column one place
    // off.
    ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    const GrenadeType* g = GrenadeTypeTable::Get(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->icon, "data\\ui\\gren.png");
    EXPECT_EQ(g->model, "data\\models\\projectiles\\grenade.mbm");
    EXPECT_EQ(g->initialCount, 2);
    EXPECT_EQ(g->maxCarried, 4);
    EXPECT_FLOAT_EQ(g->damage, 100.0f);
    EXPECT_FLOAT_EQ(g->throwSpeed, 15.0f);
    EXPECT_FLOAT_EQ(g->fuseTime, 2.5f);
}

// Load does not look for duplicates: the same file read twice gives soldier A twice, 1 + 1 = 2
// rows. Whoever wants a fresh table has to call Clear first.
TEST_F(UnitTablesTest, LoadsAppendAndAMissingFileLeavesTheTable) {
    const std::string file = Lines({"soldiers\t1", "h", "A\tsoldier.mbm\t0\t100\t3\t1"});
    WriteGameFile("data\\stats\\soldiers.txt", file);
    EXPECT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
    EXPECT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
    EXPECT_EQ(SoldierTypeTable::Count(), 2);
    // A file that is not there is the case that returns false here; the broken but present files
    // of the next test still load with true.
    EXPECT_FALSE(SoldierTypeTable::Load("data\\stats\\missing.txt"));
    EXPECT_EQ(SoldierTypeTable::Count(), 2);
}

// Broken files: what is kept, and that the log says what was wrong.
struct BrokenTable {
    const char* what;
    const char* file;  // weapons.txt content, lines joined with '|'
    // A row with bad fields still counts as kept, so that later rows hold on to their index. It
    // drops to 0 when the count line is unusable or the file ends before its heading.
    int rows;          // rows kept
    const char* message;
};

// Lines end in a bare LF here, not in CR LF as from Lines, and nothing is added after the last
// one. A row without a closing bar therefore ends at the end of the file, which the loader has to
// accept.
std::string Expand(const char* text) {
    std::string s = text;
    for (char& c : s)
        if (c == '|') c = '\n';
    return s;
}

// Announces two rows and ends in a bar, so the rows can be appended straight after it.
const char* const kHeader = "weapons\t2|heading|";
const char* const kGoodRow = "Gun\tg.png\tg.mbm\t30\t120\t240\t2\t0.1\t10\t5\t0\t300";

TEST_F(UnitTablesTest, BrokenWeaponFiles) {
    // Each case breaks one thing. In the short row, for example, Gun and g.png fill 2 of the 12
    // fields; the row is kept and the log gives both numbers.
    const std::vector<BrokenTable> cases = {
        {"empty file", "", 0, "empty"},
        {"no count", "weapons|heading|", 0, "no row count"},
        {"count not a number", "weapons\tmany|heading|", 0, "no row count"},
        {"negative count", "weapons\t-3|heading|", 0, "negative"},
        {"huge count stops at the end", "weapons\t99999999|heading|Gun\tg.png\tg.mbm\t1\t1\t1\t1\t1\t1\t1\t0\t1", 1,
         "more than 256"},
        {"fewer rows than the count", "weapons\t3|heading|Gun\tg.png\tg.mbm\t1\t1\t1\t1\t1\t1\t1\t0\t1", 1,
         "holds 1 of its 3 rows"},
        {"ends before the heading", "weapons\t2", 0, "before its heading"},
        {"short row", "weapons\t1|heading|Gun\tg.png", 1, "2 of its 12 fields"},
        {"not a number", "weapons\t1|heading|Gun\tg.png\tg.mbm\tthirty\t1\t1\t1\t1\t1\t1\t0\t1", 1, "not a number"},
        {"nan is not a number", "weapons\t1|heading|Gun\tg.png\tg.mbm\t1\t1\t1\t1\tnan\t1\t1\t0\t1", 1,
         "\"nan\" is not a number"},
        {"path out of data", "weapons\t1|heading|Gun\t..\\..\\x.png\tg.mbm\t1\t1\t1\t1\t1\t1\t1\t0\t1", 1,
         "not a file name inside data\\ui\\"},
        {"absolute path", "weapons\t1|heading|Gun\tg.png\t/etc/passwd\t1\t1\t1\t1\t1\t1\t1\t0\t1", 1,
         "not a file name inside"},
    };
    for (const BrokenTable& c : cases) {
        SCOPED_TRACE(c.what);
        // Load appends, so rows of the case before would spoil the count. Old messages have to go
        // as well: the text expected by the last case is also part of the one before it, and would
        // be found even if the absolute path went unreported.
        WeaponTypeTable::Clear();
        ClearDataProblems();
        WriteGameFile("data\\stats\\weapons.txt", Expand(c.file));
        // Even an empty file returns true, so the return value does not tell whether rows arrived;
        // the count and the log do.
        EXPECT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
        EXPECT_EQ(WeaponTypeTable::Count(), c.rows);
        EXPECT_TRUE(HasProblem(c.message)) << ProblemText();
        EXPECT_TRUE(HasProblem("weapons.txt")) << "messages name the file: " << ProblemText();
    }
}

TEST_F(UnitTablesTest, BrokenPathsAreDroppedAndLongRowsCut) {
    // Twelve good fields are followed by a thirteenth of 600 characters. The row passes the limit
    // of 499 inside the run of x, so the cut costs none of the real columns and the clip size
    // still reads 30.
    std::string longRow = kGoodRow;
    longRow += "\t" + std::string(600, 'x');
    WriteGameFile("data\\stats\\weapons.txt", Expand((std::string(kHeader) + longRow + "|" +
                                                      "Gun\tg.png\tdata\\..\\..\\g.mbm\t1\t1\t1\t1\t1\t1\t1\t0\t1")
                                                         .c_str()));
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    ASSERT_EQ(WeaponTypeTable::Count(), 2);
    EXPECT_TRUE(HasProblem("longer than 499")) << ProblemText();
    EXPECT_EQ(WeaponTypeTable::Get(0)->clipSize, 30);
    EXPECT_EQ(WeaponTypeTable::Get(1)->model, "");
}

// Values that would break play without a word are clamped at load.
struct ClampCase {
    const char* what;
    const char* row;
    // A pointer to member lets each case name the field it checks. It fits float fields only; the
    // ammunition total has a test of its own.
    float WeaponType::*field;
    float expected;
    const char* message;
};

TEST_F(UnitTablesTest, WeaponValuesThatBreakPlayAreClamped) {
    // Each row is a sound weapon with one column spoiled. The floors differ by field: 0.01 for
    // shot interval and mass, 0.1 for muzzle speed and 0 for reload time. Anything below lands on
    // the floor, so intervals of 0 and -1 both come out as 0.01.
    const std::vector<ClampCase> cases = {
        {"shot interval 0", "Gun\tg.png\tg.mbm\t30\t120\t240\t2\t0\t10\t5\t0\t300", &WeaponType::shotInterval, 0.01f,
         "shot interval: 0 is outside"},
        {"negative interval", "Gun\tg.png\tg.mbm\t30\t120\t240\t2\t-1\t10\t5\t0\t300", &WeaponType::shotInterval, 0.01f,
         "shot interval"},
        {"zero mass", "Gun\tg.png\tg.mbm\t30\t120\t240\t2\t0.1\t10\t0\t0\t300", &WeaponType::mass, 0.01f, "mass"},
        {"zero muzzle speed", "Gun\tg.png\tg.mbm\t30\t120\t240\t2\t0.1\t10\t5\t0\t0", &WeaponType::muzzleSpeed, 0.1f,
         "muzzle speed"},
        {"negative reload", "Gun\tg.png\tg.mbm\t30\t120\t240\t-2\t0.1\t10\t5\t0\t300", &WeaponType::reloadTime, 0.0f,
         "reload time"},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.what);
        WeaponTypeTable::Clear();
        ClearDataProblems();
        WriteGameFile("data\\stats\\weapons.txt", Expand((std::string("weapons\t1|h|") + c.row).c_str()));
        ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
        ASSERT_EQ(WeaponTypeTable::Count(), 1);
        // Member access binds tighter than ->*, so c.field is taken first and then applied to the
        // row.
        EXPECT_FLOAT_EQ(WeaponTypeTable::Get(0)->*c.field, c.expected);
        EXPECT_TRUE(HasProblem(c.message)) << ProblemText();
    }
}

TEST_F(UnitTablesTest, TotalBelowClipIsRaisedToTheClip) {
    // The clip is 30 and the total 10, so the total comes out as 30.
    WriteGameFile("data\\stats\\weapons.txt", Expand("weapons\t1|h|Gun\tg.png\tg.mbm\t30\t10\t240\t2\t0.1\t10\t5\t0\t300"));
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    EXPECT_EQ(WeaponTypeTable::Get(0)->totalAmmo, 30);
    EXPECT_TRUE(HasProblem("below the clip size")) << ProblemText();
}

TEST_F(UnitTablesTest, ProjectileAndSoldierValuesThatBreakPlayAreClamped) {
    // Mass 0 is raised to 0.01, restitution 1.5 is cut to 1 and drag -1 is raised to 0.
    WriteGameFile("data\\stats\\projectiles.txt",
                  Lines({"projectiles\t1", "h", "P\t0\tp.mbm\t0\t0\t0\t1.5\t-1\t1"}));
    ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
    const ProjectileType* p = ProjectileTypeTable::Get(0);
    EXPECT_FLOAT_EQ(p->mass, 0.01f);
    EXPECT_FLOAT_EQ(p->restitution, 1.0f);
    EXPECT_FLOAT_EQ(p->drag, 0.0f);
    // Health has a floor of 1, not 0, so -5 becomes 1; speed and jump height stop at 0.
    WriteGameFile("data\\stats\\soldiers.txt", Lines({"soldiers\t1", "h", "S\tsoldier.mbm\t0\t-5\t-3\t-1"}));
    ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
    const SoldierType* s = SoldierTypeTable::Get(0);
    EXPECT_FLOAT_EQ(s->health, 1.0f);
    EXPECT_FLOAT_EQ(s->speed, 0.0f);
    EXPECT_FLOAT_EQ(s->jumpHeight, 0.0f);
    WriteGameFile("data\\stats\\grenades.txt", Lines({"grenades\t1", "h", "G\tg.png\tg.mbm\t2000000000\t4\t0\t100\t15\t2.5"}));
    ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    // Two billion still fits a 32-bit int, so it is the range check that brings it down to 100.
    // The carried maximum of 4 in the same row does not limit it further.
    EXPECT_EQ(GrenadeTypeTable::Get(0)->initialCount, 100);
}

// A soldier takes the last free seat, and seats never fill: a second seat
// would make every soldier a passenger.
struct SeatCase {
    const char* row;
    const char* seat;
    const char* message;  // "" when none
};

TEST_F(UnitTablesTest, VehiclesKeepOnlyTheDriverSeat) {
    // Each row ends up with exactly one seat called Driver, whether the file names too many seats,
    // none at all, or stops within the parameters. In the last row just two of the four reals are
    // there, and no seat fields follow.
    const std::vector<SeatCase> cases = {
        {"Jeep\tjeep.mbm\t(1,1,1,1)\t1\t(Driver)", "Driver", ""},
        {"Jeep\tjeep.mbm\t(1,1,1,1)\t2\t(Driver,Gunner)", "Driver", "only the first"},
        {"Jeep\tjeep.mbm\t(1,1,1,1)\t0", "Driver", "0 seats"},
        {"Jeep\tjeep.mbm\t(1,1,1,1)\t1", "Driver", "no seat name"},
        {"Jeep\tjeep.mbm\t(1,1)", "Driver", "four reals"},
    };
    for (const SeatCase& c : cases) {
        SCOPED_TRACE(c.row);
        VehicleTypeTable::Clear();
        ClearDataProblems();
        WriteGameFile("data\\stats\\vehicles.txt", Lines({"vehicles\t1", "h", c.row}));
        ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
        ASSERT_EQ(VehicleTypeTable::Count(), 1);
        // The braces build a list of one name, so a Gunner left in second place would fail as well
        // as a wrong first name.
        EXPECT_EQ(VehicleTypeTable::Get(0)->seatNames, std::vector<std::string>{c.seat});
        // An empty message means the row is good. The check then looks for the word seat alone, so
        // a message about something else does not fail the case.
        if (*c.message)
            EXPECT_TRUE(HasProblem(c.message)) << ProblemText();
        else
            EXPECT_FALSE(HasProblem("seat")) << ProblemText();
    }
}

TEST_F(UnitTablesTest, FewerRowsThanTheGameUsesIsReported) {
    // The count line and the rows agree here, one each. The complaint comes from comparing the
    // table with the 8 types the game uses, and it does not make Load fail.
    WriteGameFile("data\\stats\\projectiles.txt", Lines({"projectiles\t1", "h", "P\t0\tp.mbm\t1\t0\t0\t0.3\t0\t1"}));
    ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
    EXPECT_TRUE(HasProblem("the game uses 8 projectile types")) << ProblemText();
}

}  // namespace
