// HUD texts: the dialogue queue's timing, the notice feed's merging and
// plurals, the standing notice, and ui.txt as read from text and as
// shipped.
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "ui/hud/hud_messages.h"
#include "ui/hud/ui_texts.h"
#include "ui_test_support.h"
#include "world/dialogue_queue.h"
#include "world/unit_type_tables.h"

namespace {

// An entry with a fixed text, so the tests vary only the time in seconds. The queue treats a line
// of 100 as one that waits for a key.
DialogueEntry Line(float duration) { return MakeDialogueEntry("Hold the ridge", "", duration); }

using DialogueQueueTest = UiTest;

// Adding lines does not start the queue: until Start there is no current line and Update changes
// nothing. After that each step is one Update, with the state expected after it.
TEST_F(DialogueQueueTest, LinesFollowEachOther) {
    struct Step {
        float dt;
        bool setZero;  // a key press ends a waiting line first
        size_t linesAfter;
        bool activeAfter;
        float timeLeftAfter;
    };
    DialogueQueue queue;
    queue.AddLine(Line(2.0f));
    EXPECT_FLOAT_EQ(2.0f, queue.GetTimeLeft());  // even while inactive
    queue.AddLine(Line(100.0f));                 // waits for a key
    queue.AddLine(Line(1.0f));
    EXPECT_EQ(nullptr, queue.GetCurrentLine());
    queue.Update(5.0f);  // inactive: nothing moves
    EXPECT_EQ(3u, queue.GetLines().size());
    queue.Start();
    ASSERT_NE(nullptr, queue.GetCurrentLine());
    EXPECT_EQ("data\\ui\\avatar.png", queue.GetCurrentLine()->image);
    EXPECT_EQ("Zuraruzov", queue.GetCurrentLine()->speaker);
    EXPECT_FLOAT_EQ(420.0f, queue.GetCurrentLine()->line.GetWidth());
    EXPECT_EQ(24, queue.GetCurrentLine()->line.GetDefaultSize());
    // The first line runs 2.0, 0.5, 0.0 and is dropped only once its time is below zero. The
    // overshoot is not carried over: the next line starts with its full 100. Dropping the last
    // line also makes the queue inactive, and a further Update leaves it so.
    const Step steps[] = {
        {1.5f, false, 3, true, 0.5f},
        {0.5f, false, 3, true, 0.0f},     // not below 0 yet
        {0.01f, false, 2, true, 100.0f},  // the waiting line
        {50.0f, false, 2, true, 50.0f},
        {0.01f, true, 1, true, 1.0f},     // a key: the next line starts with its own time
        {1.5f, false, 0, false, 0.0f},
        {1.0f, false, 0, false, 0.0f},
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.setZero) {
            // The key press is played by setting the time to zero. That alone does not move the
            // queue on; the 0.01 s of the Update that follows takes the time below zero.
            EXPECT_TRUE(queue.IsWaitingForKey());
            queue.SetTimeLeft(0.0f);
        }
        queue.Update(s.dt);
        EXPECT_EQ(s.linesAfter, queue.GetLines().size()) << "step " << n;
        EXPECT_EQ(s.activeAfter, queue.IsActive()) << "step " << n;
        // A small tolerance, as the time left comes from repeated float subtraction.
        EXPECT_NEAR(s.timeLeftAfter, queue.GetTimeLeft(), 1e-4f) << "step " << n;
        ++n;
    }
    // With no lines left there is nothing to wait for, although the queue has just shown a waiting
    // line.
    EXPECT_FALSE(queue.IsWaitingForKey());
    EXPECT_EQ(nullptr, queue.GetCurrentLine());
}

// Being active and having a line are separate things: an empty queue can be started, and it is the
// next Update that finds nothing to show and ends it.
TEST_F(DialogueQueueTest, StartStopAndClear) {
    DialogueQueue queue;
    queue.Start();  // empty: active with no time
    EXPECT_TRUE(queue.IsActive());
    EXPECT_FLOAT_EQ(0.0f, queue.GetTimeLeft());
    EXPECT_EQ(nullptr, queue.GetCurrentLine());
    queue.Update(0.1f);
    EXPECT_FALSE(queue.IsActive());
    queue.AddLine(Line(3.0f));
    queue.Start();
    queue.Stop();
    EXPECT_EQ(1u, queue.GetLines().size());  // stopping keeps the lines
    // The line is still stored, but a queue that is not active reports no current line.
    EXPECT_EQ(nullptr, queue.GetCurrentLine());
    queue.Start();
    // Unlike Stop, Clear drops the lines as well as the active state.
    queue.Clear();
    EXPECT_FALSE(queue.IsActive());
    EXPECT_TRUE(queue.GetLines().empty());
}

// The format is what stands between the first two quotes, and text before them is skipped. The
// token is the first word after them, whether a space or a tab parts them, and may be missing.
// Without a closed pair of quotes the parse fails and both fields stay empty.
TEST(UiTextLineTest, FormatAndToken) {
    struct Case {
        const char* line;
        bool ok;
        const char* format;
        const char* token;
    };
    const Case cases[] = {
        {"\"Press %cUse%c to take it\" -16711936", true, "Press %cUse%c to take it", "-16711936"},
        {"\"Picked up %i shell\" 0", true, "Picked up %i shell", "0"},
        {"\"No token\"", true, "No token", ""},
        {"\"Two\" words here", true, "Two", "words"},
        {"lead \"in\"\ttab", true, "in", "tab"},
        {"\"\" x", true, "", "x"},
        {"\"unclosed", false, "", ""},
        {"no quotes at all", false, "", ""},
    };
    for (const Case& c : cases) {
        UiText text;
        EXPECT_EQ(c.ok, ParseUiTextLine(c.line, &text)) << c.line;
        EXPECT_EQ(c.format, text.format) << c.line;
        EXPECT_EQ(c.token, text.token) << c.line;
    }
}

// A feed with made-up tables and texts.
class HudFeedTest : public UiTest {
protected:
    // The rows are known by index: 2 is the rocket launcher, 4 the sword, 6 the flag. The feed
    // makes its text keys from these names, so a name changed here must change in kTexts too.
    void SetUp() override {
        UiTest::SetUp();
        SaveTables();
        g_WeaponTypes.clear();
        for (const char* name : {"Fists", "Machine Gun", "Rocket Launcher", "Flame Thrower", "Sword",
                                 "Grenade Launcher", "Flag"}) {
            WeaponType weapon;
            weapon.name = name;
            g_WeaponTypes.push_back(weapon);
        }
        GrenadeType grenade;
        grenade.name = "Grenade";
        g_GrenadeTypes.assign(1, grenade);
        VehicleType jeep;
        jeep.name = "Jeep";
        // One vehicle with one seat gives the single key "Vehicle Jeep Driver"; each other pair of
        // vehicle and seat is out of range.
        jeep.seatNames = {"Driver"};
        g_VehicleTypes.assign(1, jeep);
    }
    // The tables are globals, so without this the made-up rows would stay for the tests that run
    // next.
    void TearDown() override {
        RestoreTables();
        UiTest::TearDown();
    }
    // Keeps full copies of the tables, so a test can resize, clear or reload them and still get
    // the old rows back.
    void SaveTables() {
        m_weapons = g_WeaponTypes;
        m_grenades = g_GrenadeTypes;
        m_vehicles = g_VehicleTypes;
    }
    void RestoreTables() {
        g_WeaponTypes = m_weapons;
        g_GrenadeTypes = m_grenades;
        g_VehicleTypes = m_vehicles;
    }
    // Reads the texts from a string. They replace what the feed read when it was constructed, so
    // an empty string leaves the feed with no texts.
    static void Load(HudMessageFeed& feed, const std::string& text) {
        DataTextReader in("ui.txt", text);
        feed.LoadTexts(in);
    }
    // An entry is three lines: the key, a dash and the line with the quoted format.
    static std::string Entry(const std::string& key, const std::string& line) { return key + "\n-\n" + line + "\n"; }

    std::vector<WeaponType> m_weapons;
    std::vector<GrenadeType> m_grenades;
    std::vector<VehicleType> m_vehicles;
};

// Texts for only some of the made-up rows, so that the tests also meet rows without one. A key is
// a prefix and the names from the tables; the token after the quotes becomes the colour where it
// is a number.
const char* const kTexts =
    "Ammo Rocket Launcher\n-\n\"Picked up %i rocket\" 0\n"
    "Ammo Grenade\n-\n\"Picked up %i grenade\" 0\n"
    "Scrap Soldier\n-\n\"Picked up %i body part\" 0\n"
    "Pickup Sword\n-\n\"Press %cUse%c to take the Sword\" -16711936\n"
    "Vehicle Jeep Driver\n-\n\"Press %cUse%c to drive\" -16711936\n"
    "Other\n-\n\"Bring parts home\" x\n";

// A notice of a kind already in the feed is merged: counts add up, the time starts again and the
// notice moves to the front. A count above 1 puts an "s" on the text.
TEST_F(HudFeedTest, CountedNoticesMergeAndTakeAnS) {
    HudMessageFeed feed;
    Load(feed, kTexts);
    EXPECT_FLOAT_EQ(5.0f, feed.GetMessageTime());
    struct Step {
        // For ammunition, kind is the weapon's row, and 7, one past the seven weapons, stands for
        // grenades.
        enum { kAmmo, kScrap, kWait } what;
        int count, kind;
        float dt;
        size_t feedSize;
        const char* frontFormat;  // "" to skip
        int frontCount;
    };
    // One rocket waits 4 s, then two more make it 3 with a full 5 s again. The second body part
    // comes to the front ahead of the grenade while the size stays at 3. The three notices then
    // age together: 4.9 s leaves 0.1 s each, and the next 0.2 s removes them all.
    const Step steps[] = {
        {Step::kAmmo, 1, 2, 0, 1, "Picked up %i rocket", 1},
        {Step::kWait, 0, 0, 4.0f, 1, "", 0},
        {Step::kAmmo, 2, 2, 0, 1, "Picked up %i rockets", 3},  // merged, a fresh 5 s
        {Step::kScrap, 0, 0, 0, 2, "Picked up %i body part", 1},
        {Step::kAmmo, 1, 7, 0, 3, "Picked up %i grenade", 1},
        {Step::kScrap, 0, 0, 0, 3, "Picked up %i body parts", 2},
        {Step::kWait, 0, 0, 4.9f, 3, "", 0},
        {Step::kWait, 0, 0, 0.2f, 0, "", 0},  // past 5 s: all gone
        {Step::kAmmo, 5, 42, 0, 1, "", 5},    // a kind without text: an empty notice
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.what == Step::kAmmo) feed.AddAmmoMessage(s.count, s.kind);
        if (s.what == Step::kScrap) feed.AddScrapMessage();
        if (s.what == Step::kWait) feed.Update(s.dt);
        EXPECT_EQ(s.feedSize, feed.GetFeed().size()) << "step " << n;
        // The front is read only when the row expects one; after the last wait the feed is empty
        // and front() would not be valid.
        if (*s.frontFormat || s.frontCount) {
            const HudMessage& front = feed.GetFeed().front();
            EXPECT_EQ(s.frontFormat, front.text.GetFormat()) << "step " << n;
            EXPECT_EQ(s.frontCount, front.count) << "step " << n;
            if (*s.frontFormat) {
                EXPECT_EQ(std::vector<int>{s.frontCount}, front.text.GetIntegers()) << "step " << n;
            }
            EXPECT_EQ(16, front.text.GetDefaultSize());
            // The rows that look at the front come right after an add, so the time must be the
            // full 5 s, for a merged notice as for a new one.
            EXPECT_FLOAT_EQ(5.0f, front.timeLeft);
        }
        ++n;
    }
    feed.AddMessage("Plain %i");  // at the back, no argument
    // New counted notices go to the front, so the plain one must still be found at the back.
    feed.AddAmmoMessage(1, 2);
    EXPECT_EQ("Plain %i", feed.GetFeed().back().text.GetFormat());
    EXPECT_TRUE(feed.GetFeed().back().text.GetIntegers().empty());
}

TEST_F(HudFeedTest, StandingNoticeIsReplacedAndBoundsChecked) {
    HudMessageFeed feed;
    Load(feed, kTexts);
    EXPECT_FALSE(feed.HasStanding());
    feed.ShowPickupMessage(4);
    ASSERT_TRUE(feed.HasStanding());
    // This reference is used only up to the next Show call, which replaces the notice it refers
    // to.
    const HudMessage& pickup = feed.GetStanding().front();
    EXPECT_EQ("Press %cUse%c to take the Sword", pickup.text.GetFormat());
    EXPECT_EQ(std::vector<int>{-16711936}, pickup.text.GetColours());
    EXPECT_EQ(18, pickup.text.GetDefaultSize());
    feed.ShowVehicleMessage(0, 0);
    // There is at most one standing notice: the vehicle's takes the place of the pickup's and is
    // not added to it.
    EXPECT_EQ(1u, feed.GetStanding().size());
    EXPECT_EQ("Press %cUse%c to drive", feed.GetStanding().front().text.GetFormat());
    // Other vehicle types and seats have no text: an empty notice, no crash.
    const int vehicles[][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}, {7, 99}};
    // With one vehicle and one seat, the pairs are in turn a seat too far, a vehicle too far, a
    // negative vehicle, a negative seat and both far out of range.
    for (const auto& v : vehicles) {
        feed.ShowVehicleMessage(v[0], v[1]);
        EXPECT_EQ("", feed.GetStanding().front().text.GetFormat()) << v[0] << "," << v[1];
    }
    // Rows 0 to 6 are the pickups. 7 means grenades for ammunition but has no pickup text.
    feed.ShowPickupMessage(7);
    EXPECT_EQ("", feed.GetStanding().front().text.GetFormat());
    feed.ShowOtherMessage();
    EXPECT_EQ("Bring parts home", feed.GetStanding().front().text.GetFormat());
    feed.ClearStanding();
    EXPECT_FALSE(feed.HasStanding());
}

TEST_F(HudFeedTest, MissingTextsAndShortTablesLeaveEntriesEmpty) {
    g_WeaponTypes.resize(3);  // a short table: rows 3..6 are missing
    g_VehicleTypes.clear();
    HudMessageFeed feed;
    // The added entries are a key with no name after "Pickup ", which must not be taken for the
    // missing rows, a line without quotes, and a last entry that ends before its line.
    Load(feed, kTexts + Entry("Pickup ", "\"never\" 0") + Entry("Ammo Machine Gun", "no quotes") +
                   "Ammo Fists\n-\n");
    // The sizes do not follow the shortened table: seven weapons, and for ammunition the grenades
    // as well.
    ASSERT_EQ(7u, feed.GetPickupTexts().size());
    ASSERT_EQ(8u, feed.GetAmmoTexts().size());
    EXPECT_EQ("Picked up %i rocket", feed.GetAmmoTexts()[2].format);
    for (int i = 3; i < 7; ++i) EXPECT_EQ("", feed.GetPickupTexts()[i].format) << i;  // no row, no key
    EXPECT_EQ("", feed.GetAmmoTexts()[1].format);
    EXPECT_EQ("", feed.GetAmmoTexts()[0].format);
    bool reported = false;
    // The line without quotes must be reported under its key, so that whoever edits ui.txt can
    // find it.
    for (const std::string& p : RecentDataProblems()) reported |= p.find("Ammo Machine Gun") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(feed.GetVehicleTexts(0).empty());
    // A notice is shown even though there is no vehicle at all.
    feed.ShowVehicleMessage(0, 0);
    EXPECT_TRUE(feed.HasStanding());

    HudMessageFeed nothing;
    Load(nothing, "");
    nothing.AddScrapMessage(3);
    EXPECT_EQ("", nothing.GetFeed().front().text.GetFormat());
    // The kind is set even without a text, as merging goes by kind and not by the words.
    EXPECT_EQ(kHudScrapKind, nothing.GetFeed().front().kind);
}

// The shipped ui.txt has a text for every key the shipped tables make.
TEST_F(HudFeedTest, ShippedTextsCoverTheShippedTables) {
    // The fixture's made-up rows are undone first, then the tables are cleared and read from the
    // shipped files. The feed has to be built after that, because its keys come from the table
    // rows.
    RestoreTables();
    WeaponTypeTable::Clear();
    GrenadeTypeTable::Clear();
    VehicleTypeTable::Clear();
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
    // The loops below index seven rows, the fixed number of weapons the feed has texts for.
    ASSERT_EQ(7, WeaponTypeTable::Count());
    HudMessageFeed feed;  // reads data\dialogue\ui.txt
    EXPECT_TRUE(RecentDataProblems().empty());
    for (int i = 0; i < 7; ++i) {
        EXPECT_NE("", feed.GetPickupTexts()[i].format) << i;
        // Without %i the count would have no place in the notice.
        EXPECT_NE(std::string::npos, feed.GetAmmoTexts()[i].format.find("%i")) << i;
    }
    EXPECT_NE(std::string::npos, feed.GetAmmoTexts()[kHudGrenadeAmmoKind].format.find("%i"));
    EXPECT_NE(std::string::npos, feed.GetScrapText().format.find("%i"));
    ASSERT_EQ(1u, feed.GetVehicleTexts(0).size());
    EXPECT_NE("", feed.GetVehicleTexts(0)[0].format);
    EXPECT_NE("", feed.GetOtherText().format);
    feed.AddAmmoMessage(3, 2);
    EXPECT_EQ("Picked up %i rockets", feed.GetFeed().front().text.GetFormat());
    // Green in both byte orders: the colour token is an opaque negative.
    feed.ShowPickupMessage(1);
    EXPECT_EQ(std::vector<int>{-16711936}, feed.GetStanding().front().text.GetColours());
    // Drops the shipped rows again; TearDown then puts the saved ones back.
    WeaponTypeTable::Clear();
    GrenadeTypeTable::Clear();
    VehicleTypeTable::Clear();
}

}  // namespace
