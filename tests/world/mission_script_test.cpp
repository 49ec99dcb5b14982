// The mission scripts stepped by time against a fake HUD and a fake link to
// the game camera, the soldiers, the keyboard and the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "audio/sound_manager.h"
#include "core/debug/debug_pane.h"
#include "core/debug/debug_states.h"
#include "core/profiles/profiles.h"
#include "platform/fake/fake_sound.h"
#include "gfx/camera/camera_pair.h"
#include "world/mission_script.h"
#include "world/world_records.h"
#include "world_fixture.h"

namespace {

// The arguments of one StartFade call, kept in call order so that tests can count the fades as
// well as check them.
struct Fade {
    uint32_t colour;
    float seconds;
    bool run, fromColour;
};

// Records what the script asks of the HUD and draws nothing. Tests assign a fresh FakeHud to the
// fixture's member; that resets it in place, so the pointer the script got from Attach stays good.
class FakeHud : public MissionHud {
public:
    void StartFade(uint32_t colour, float seconds, bool run, bool fromColour) override {
        fades.push_back(Fade{colour, seconds, run, fromColour});
    }
    void SetMissionComplete() override { missionComplete = true; }
    bool IsMissionComplete() const override { return missionComplete; }
    int ToggleScoreTable(float seconds) override {
        scoreTables.push_back(seconds);
        return 1;
    }
    // Keeps the history and the present mode: the history shows how often the script asked, and
    // GetMode hands the last value back so that the script sees the effect of its own call.
    void SetMode(int m) override {
        modes.push_back(m);
        mode = m;
    }
    int GetMode() const override { return mode; }

    std::vector<Fade> fades;
    bool missionComplete = false;
    std::vector<float> scoreTables;
    std::vector<int> modes;
    int mode = 0;
};

struct Respawn {
    Vector3 position;
    int side, type;
};

// Answers the script's questions from plain fields that a test sets, and counts or lists its
// requests. Like FakeHud it is reset by assignment while the script keeps its pointer.
class FakeLink : public MissionLink {
public:
    void UpdateGameCamera(float dt) override { cameraUpdates.push_back(dt); }
    void SetPlayerControl(bool on) override { playerControl = on; }
    bool GetPlayerPose(Vector3* p, Vector3* h) override {
        // Without a player the two outputs stay untouched, so the script has to go by the return
        // value.
        if (!hasPlayer) return false;
        *p = position;
        *h = heading;
        return true;
    }
    // Sides outside 0 to 3 count as empty instead of reading past the array.
    int CountLivingSoldiers(int side) override { return side >= 0 && side < 4 ? living[side] : 0; }
    void HoldPlayerTeam() override { ++teamHeld; }
    void StopPlayerAnimations() override { ++animationsStopped; }
    bool RespawnSoldier(const Vector3& p, int side, int type) override {
        respawns.push_back(Respawn{p, side, type});
        // The new soldier counts as living at once, as in a real respawn. A side brought back is
        // thus no longer wiped out or below strength at the script's next look, and is not asked
        // for twice.
        if (side >= 0 && side < 4) ++living[side];
        return true;
    }
    bool IsKeyDown(int key) override { return keysDown.count(key) != 0; }
    bool IsKeyPressed(int key) override { return keysPressed.count(key) != 0; }
    void CentreCursor() override { ++cursorCentred; }
    void ShowCampaignMissions(int profile, int gameType) override {
        campaignShown.push_back({profile, gameType});
    }

    std::vector<float> cameraUpdates;
    int playerControl = -1;  // -1: never set
    bool hasPlayer = true;
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 heading{1.0f, 0.0f, 0.0f};
    // One soldier each on sides 0 and 1, so by default neither is wiped out; a test changes these
    // numbers to set off a rule.
    int living[4] = {1, 1, 0, 0};
    int teamHeld = 0, animationsStopped = 0, cursorCentred = 0;
    std::vector<Respawn> respawns;
    // Held keys and freshly pressed keys are separate sets. Nothing empties them between steps, so
    // a key put into either stays there on each later step.
    std::set<int> keysDown, keysPressed;
    std::vector<std::pair<int, int>> campaignShown;
};

constexpr float kStep = 0.1f;

// Drives the script by hand: Start prepares the descriptor and runs the first update, Run moves
// dialogue and script forward in fixed steps, and the tests read the results from the fakes. The
// world itself is not updated, so its clock moves only where a test sets it.
class MissionScriptTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The profiles are global and outlive a test, so they are emptied here and again in
        // TearDown. Profile 0 then is "Tester", with four entries still locked in each of its
        // lists.
        g_Profiles.clear();
        ASSERT_TRUE(AddProfile("Tester"));
        for (auto& list : g_Profiles[0].missions) list.assign(4, MissionProgress{});
        // One two-second line in each mission's script.
        for (const char* n : {"01", "02", "03", "04"})
            WriteGameFile(std::string("data\\dialogue\\dialogue") + n + ".txt",
                          std::string("dialogue 1\nduration speaker mood text args\n2.0 Z n \"Line ") + n + "\"\n");
    }
    void TearDown() override {
        // AddTeamPlaces puts pointers in this list that lead to no real soldier. They must be gone
        // before the base class takes the world down.
        if (!world->sides.empty()) world->sides[0].clear();
        g_Profiles.clear();
        WorldTest::TearDown();
    }

    // The descriptor has to be filled before Attach and Reset. The update with no time passing
    // runs step 0, so a known campaign mission stands at step 1 when this returns.
    void Start(int gameType, int mission) {
        world->descriptor.gameType = gameType;
        world->descriptor.missionIndex = mission;
        world->descriptor.profileIndex = 0;
        script.Attach(world.get(), &hud, &cameras, &link);
        script.Reset();
        script.Update(0.0f);
    }
    // Runs the world's dialogue and the script for the seconds, in steps.
    void Run(float seconds) {
        // The small margin keeps rounding in t from adding a step: Run(0.1f) is exactly one. Times
        // between steps are rounded up, so 0.25 s takes three. The dialogue goes first, so the
        // script sees a line's end in the same step.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kStep) {
            world->dialogue.Update(kStep);
            script.Update(kStep);
        }
    }
    // From the start to the play step: 3 s, the 2-s line, then 1 s.
    void RunToPlay() {
        // 6.4 s in all, against the 6 s the parts take: the rest covers whole steps at each
        // change. Play may therefore already have run for a few steps when a test continues.
        Run(3.0f + 2.2f + 1.2f);
        ASSERT_EQ(script.GetStep(), 3);
    }
    // Fake side-0 soldiers, only counted (never touched).
    void AddTeamPlaces(int n) {
        // The addresses of plain ints stand in for soldiers, enough for the size of the list. They
        // must not be followed, and n may not pass the eight places there are.
        for (int i = 0; i < n; ++i) world->sides[0].push_back(reinterpret_cast<Soldier*>(&m_places[i]));
    }
    size_t DialogueLines() const { return world->dialogue.GetLines().size(); }

    FakeHud hud;
    FakeLink link;
    CameraPair cameras;
    // Declared after the HUD, link and cameras it is attached to, so it is destroyed before them.
    MissionScript script;
    int m_places[8] = {};
};

TEST(MissionTimer, TicksDownAndReportsTheRunOut) {
    struct Case {
        float start, dt;
        bool ranOut;
        float left;
    } cases[] = {
        {1.0f, 0.4f, false, 0.6f}, {1.0f, 1.5f, true, 0.0f}, {0.0f, 0.0f, false, 0.0f},
        {0.5f, -3.0f, false, 0.5f},  // a negative step counts as none
        {0.0f, 0.01f, true, 0.0f},
    };
    // A new script for each row, so no time is carried over. A step longer than what is left stops
    // at 0 and reports it (1.0 less 1.5). A timer at 0 reports nothing for a step of 0, but does
    // for 0.01.
    for (const Case& c : cases) {
        MissionScript script;
        script.SetTimer(c.start);
        EXPECT_EQ(script.TickTimer(c.dt), c.ranOut) << c.start << " - " << c.dt;
        EXPECT_NEAR(script.GetTimer(), c.left, 1e-5f);
    }
    MissionScript script;
    // A negative start is held at 0, the same floor that ticking has.
    script.SetTimer(-2.0f);
    EXPECT_EQ(script.GetTimer(), 0.0f);
}

// The player is taken off the count: 6 soldiers read as "5 / 10". The result stays between 0 and
// 10, so an empty side does not show -1 and 25 soldiers show 10.
TEST(MissionCounter, ShowsTheSoldiersBesideThePlayer) {
    const std::pair<int, const char*> cases[] = {{0, "0 / 10"},  {1, "0 / 10"},  {2, "1 / 10"},
                                                 {6, "5 / 10"},  {11, "10 / 10"}, {25, "10 / 10"}};
    for (const auto& c : cases) EXPECT_EQ(SoldierCounterText(c.first), c.second) << c.first;
}

// The steps every campaign mission goes through, with the goal of each.
TEST_F(MissionScriptTest, EachCampaignMissionRunsFromFadeInToTheMissionPage) {
    struct Case {
        int mission;
        // The line tells which dialogue file was loaded. Its number is not simply the mission plus
        // one: mission 2 uses file 04 and mission 3 file 03.
        const char* line;
        size_t prompts;
    } cases[] = {{0, "Line 01", 4}, {1, "Line 02", 3}, {2, "Line 04", 1}, {3, "Line 03", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        hud = FakeHud();
        link = FakeLink();
        link.position = Vector3{0.0f, -100.0f, -50.0f};  // inside mission 2's goal area
        // Mission 2 starts with the units switched off, so each case begins from the active state
        // and the check after Start shows what its own mission did.
        world->SetUnitsActive(true);
        // The case before has unlocked an entry; without this reset the check of the unlocked
        // entries at the end would find that one too.
        for (auto& list : g_Profiles[0].missions) list.assign(4, MissionProgress{});
        Start(kGameTypeObjective, c.mission);

        // Step 0: the fade in from black, the camera once, control off, the script loaded.
        EXPECT_EQ(script.GetStep(), 1);
        ASSERT_EQ(hud.fades.size(), 1u);
        EXPECT_EQ(hud.fades[0].colour, 0xFF000000u);
        EXPECT_EQ(hud.fades[0].seconds, 2.0f);
        EXPECT_TRUE(hud.fades[0].run && hud.fades[0].fromColour);
        // A single update with a time of 0: the camera is put in place once and not moved on.
        EXPECT_EQ(link.cameraUpdates, std::vector<float>{0.0f});
        EXPECT_EQ(link.playerControl, 0);
        ASSERT_EQ(DialogueLines(), 1u);
        EXPECT_NE(world->dialogue.GetLines().front().line.GetFormat().find(c.line), std::string::npos);
        EXPECT_EQ(world->unitsActive, c.mission != 2);

        // The change to step 2 comes at 3 s, so it is looked for on both sides: not yet after 2.9
        // s, done after 3.1 s.
        Run(2.9f);
        EXPECT_EQ(script.GetStep(), 1);
        Run(0.2f);
        EXPECT_EQ(script.GetStep(), 2);
        EXPECT_TRUE(world->dialogue.IsActive());
        Run(2.0f);
        EXPECT_EQ(script.GetStep(), 2);  // the line still shows
        // Brings the total to 6.4 s, past the end of the line and the second that follows it.
        Run(1.3f);
        ASSERT_EQ(script.GetStep(), 3);
        EXPECT_EQ(link.playerControl, 1);
        EXPECT_EQ(script.GetPromptsShown().size(), c.prompts);
        EXPECT_TRUE(world->unitsActive);
        EXPECT_EQ(link.teamHeld, c.mission == 2 ? 1 : 0);

        // The goals: no enemy left; an army of eleven; the goal area reached.
        link.living[1] = 0;
        if (c.mission == 1) {
            // Two enemies stay alive here, so this mission can end only by the size of the army.
            // Eleven includes the player, which matches "10 / 10" in the counter text.
            link.living[1] = 2;
            link.living[0] = 11;
        }
        Run(kStep);
        if (c.mission == 2) {
            EXPECT_EQ(script.GetStep(), 3);  // its prompt shows first
            Run(4.2f);
        }
        ASSERT_EQ(script.GetStep(), 4);
        EXPECT_TRUE(hud.missionComplete);
        // The completed state holds for 5 s before the second fade starts.
        Run(5.1f);
        EXPECT_EQ(script.GetStep(), 5);
        ASSERT_EQ(hud.fades.size(), 2u);
        EXPECT_EQ(hud.fades[1].seconds, 1.0f);
        EXPECT_TRUE(hud.fades[1].run);
        // The second fade runs the other way from the first one, toward the colour, and the
        // mission page is not shown until it is over.
        EXPECT_FALSE(hud.fades[1].fromColour);
        EXPECT_TRUE(link.campaignShown.empty());
        Run(1.3f);
        EXPECT_EQ(script.GetStep(), 6);
        ASSERT_EQ(link.campaignShown.size(), 1u);
        EXPECT_EQ(link.campaignShown[0], std::make_pair(0, int(kGameTypeObjective)));
        // Completing a mission unlocks the entry after it and no other. For mission 3 that would
        // be entry 4, which the list of four does not have, so all of them are expected to stay
        // locked.
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(g_Profiles[0].missions[0][m].unlocked, m == c.mission + 1) << "entry " << m;
        Run(3.0f);
        EXPECT_EQ(link.campaignShown.size(), 1u);  // step 6 is final
    }
}

TEST_F(MissionScriptTest, TheLastMissionCompletedUnlocksNothingFurther) {
    Start(kGameTypeObjective, 3);
    // Called directly, without playing through the steps, to look at the unlocking alone.
    script.CompleteMission();
    for (const MissionProgress& m : g_Profiles[0].missions[0]) EXPECT_FALSE(m.unlocked);
    EXPECT_EQ(link.campaignShown.size(), 1u);
}

TEST_F(MissionScriptTest, TheCompleteKeyHeldFromTheStartEndsTheFirstMissionAtOnce) {
    link.keysDown.insert(kMissionCompleteKey);
    Start(kGameTypeObjective, 0);
    // The update inside Start is enough: with the key held, the script goes from step 0 straight
    // to the final step, with no fade or dialogue to wait for.
    EXPECT_EQ(script.GetStep(), 6);
    ASSERT_EQ(link.campaignShown.size(), 1u);
    EXPECT_TRUE(g_Profiles[0].missions[0][1].unlocked);
    // The key is still held in these updates, yet the page is not asked for again.
    Run(1.0f);
    EXPECT_EQ(link.campaignShown.size(), 1u);
}

TEST_F(MissionScriptTest, TheFirstMissionsPromptsShowOnceEach) {
    // The counter a level of the Objective type gets.
    world->campaignKills = new int(0);
    Start(kGameTypeObjective, 0);
    // Three living enemies keep the goal unmet, so the mission stays in its play step while the
    // prompts are tried.
    link.living[1] = 3;  // the fight goes on
    RunToPlay();
    // The opening line is gone by now, so the counts that follow are made up of prompts alone.
    EXPECT_EQ(DialogueLines(), 0u);

    *world->campaignKills = 1;
    Run(kStep);
    EXPECT_EQ(DialogueLines(), 2u);  // "Nice Kill" and the pieces
    EXPECT_TRUE(script.GetPromptsShown()[0]);

    // Six units from the prompt point along x, close enough to set off the third prompt.
    link.position = Vector3{144.4f + 6.0f, -40.01f, 11.09f};
    Run(kStep);
    EXPECT_EQ(DialogueLines(), 3u);
    AddTeamPlaces(4);
    Run(kStep);
    EXPECT_EQ(DialogueLines(), 4u);
    const std::vector<bool> shown = script.GetPromptsShown();
    // The second prompt stays unshown, as nothing in this test sets it off; the list keeps a fixed
    // place for each prompt, not the order of showing.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, true}));

    const size_t before = world->dialogue.GetLines().size();
    *world->campaignKills = 3;
    // The script is updated without the dialogue, so no line can run out in between. An equal
    // count then means that nothing was added, even with more kills.
    script.Update(kStep);
    EXPECT_EQ(world->dialogue.GetLines().size(), before);
}

TEST_F(MissionScriptTest, ThePromptPointIsSevenUnitsAcross) {
    Start(kGameTypeObjective, 0);
    link.living[1] = 3;
    RunToPlay();
    // 7.5 units away along y is too far, where 6 units sufficed in the test before.
    link.position = Vector3{144.4f, -40.01f + 7.5f, 11.09f};
    Run(1.0f);
    EXPECT_FALSE(script.GetPromptsShown()[2]);
    // The position is now the prompt point itself, but the link reports no player, so the position
    // may not be used.
    link.hasPlayer = false;
    link.position = kMission0PromptPoint;
    Run(1.0f);
    EXPECT_FALSE(script.GetPromptsShown()[2]);
}

TEST_F(MissionScriptTest, ReinforcementsKeepTheEnemyAtItsWantedStrength) {
    struct Case {
        float difficulty;
        int enemies;
        bool reinforced;
    } cases[] = {{0.8f, 1, true}, {0.8f, 2, false}, {0.0f, 1, false}, {0.0f, 0, true}, {0.5f, 1, true}};
    // The wanted number of enemies grows with the difficulty: at 0.8 one is too few and two are
    // enough, while at 0.0 one is enough and reinforcement comes only when none is left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        SCOPED_TRACE(c.enemies);
        link = FakeLink();
        link.living[1] = c.enemies;
        world->botDifficulty = c.difficulty;
        Start(kGameTypeObjective, 1);
        RunToPlay();  // up to 0.3 s of the play step
        // Play has run for at most 0.3 s before this, so here it stands at 9.8 s at the latest,
        // with no reinforcement yet. The 0.8 s below take it to at least 10.3 s, when one must
        // have come.
        Run(9.5f);
        EXPECT_TRUE(link.respawns.empty());
        Run(0.8f);
        if (!c.reinforced) {
            EXPECT_TRUE(link.respawns.empty());
            continue;
        }
        ASSERT_EQ(link.respawns.size(), 1u);
        const Respawn& r = link.respawns[0];
        EXPECT_EQ(r.side, 1);
        // The place may vary by up to 20 units on x and y around a fixed point, so a range is
        // checked; the height is always 100.
        EXPECT_LE(std::fabs(r.position.x - -2.23f), 20.0f);
        EXPECT_LE(std::fabs(r.position.y - -26.86f), 20.0f);
        EXPECT_EQ(r.position.z, 100.0f);
        // The soldier's type may differ from run to run; these four are accepted.
        const std::set<int> types{2, 4, 0, 1};
        EXPECT_EQ(types.count(r.type), 1u) << r.type;
    }
}

TEST_F(MissionScriptTest, TheThirdMissionHoldsTheTeamAndWatchesOverTheShoulder) {
    link.position = Vector3{10.0f, 20.0f, 0.0f};
    link.heading = Vector3{0.0f, 1.0f, 0.0f};
    Start(kGameTypeObjective, 2);
    EXPECT_FALSE(world->unitsActive);
    Run(kStep);
    const SpringCamera* camera = cameras.GetCamera(0);
    // The player stands at (10, 20, 0) facing along y. The camera's goal is 6 units behind him, 20
    // - 6 = 14, and 2.7 above. It looks at a point 1000 units ahead of that place: 14 + 1000 =
    // 1014.
    EXPECT_NEAR(camera->GetPositionGoal().x, 10.0f, 1e-4f);
    EXPECT_NEAR(camera->GetPositionGoal().y, 14.0f, 1e-4f);
    EXPECT_NEAR(camera->GetPositionGoal().z, 2.7f, 1e-4f);
    EXPECT_NEAR(camera->GetTargetGoal().y, 1014.0f, 1e-2f);

    RunToPlay();
    // Outside the goal area: nothing; each bound is strict.
    const Vector3 outside[] = {{-85.25f, -100.0f, -50.0f}, {0.0f, -64.0f, -50.0f}, {0.0f, -100.0f, -42.0f},
                               {101.0f, -100.0f, -50.0f}};
    // Each of these points breaks one bound and keeps the others, so a bound that was dropped or
    // let its own limit through would show the prompt.
    for (const Vector3& p : outside) {
        link.position = p;
        Run(kStep);
    }
    EXPECT_FALSE(script.GetPromptsShown()[0]);
    // Play has already switched the units on. Switching them off here makes the check below show
    // that reaching the area does so too.
    world->SetUnitsActive(false);
    link.position = Vector3{0.0f, -100.0f, -43.0f};
    Run(kStep);
    EXPECT_TRUE(script.GetPromptsShown()[0]);
    EXPECT_TRUE(world->unitsActive);
    EXPECT_EQ(DialogueLines(), 1u);
    // The goal is reached, but the mission is not completed while the prompt still shows, which
    // takes more than these 3.5 s.
    Run(3.5f);
    EXPECT_EQ(script.GetStep(), 3);  // the prompt is still on screen
    Run(1.0f);
    EXPECT_EQ(script.GetStep(), 4);
}

TEST_F(MissionScriptTest, ResetPlacesTheCameraAboveThePlayer) {
    link.position = Vector3{1.0f, 2.0f, 3.0f};
    link.heading = Vector3{0.0f, -1.0f, 0.0f};
    script.Attach(world.get(), &hud, &cameras, &link);
    script.Reset();
    const SmoothCamera* camera = cameras.GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    // 5 units above the player's height of 3. The target lies 1000 units along the heading, so its
    // y is 2 - 1000 = -998.
    EXPECT_NEAR(camera->GetPosition()->z, 8.0f, 1e-4f);
    EXPECT_NEAR(camera->GetTarget()->y, -998.0f, 1e-2f);
    EXPECT_EQ(link.cursorCentred, 1);
    EXPECT_EQ(link.animationsStopped, 1);

    // Without a player nothing is placed and no animation stopped.
    link.hasPlayer = false;
    script.Reset();
    EXPECT_EQ(link.animationsStopped, 1);
}

TEST_F(MissionScriptTest, ThePlaylistAlternatesItsTwoTracks) {
    script.Attach(world.get(), &hud, &cameras, &link);
    std::set<std::string> orders;
    for (int i = 0; i < 20; ++i) {
        script.Reset();
        const std::vector<std::string>& list = script.GetPlaylist();
        ASSERT_EQ(list.size(), 2u);
        // Compared as a set, since the order may differ from one Reset to the next; the first
        // track alone then tells which order it was.
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()),
                  (std::set<std::string>{"data\\music\\fieldbattle.ogg", "data\\music\\valiantnobles.ogg"}));
        orders.insert(list[0]);
    }
    // If both orders are equally likely, twenty resets that all give the same one come up about
    // twice in a million runs.
    EXPECT_EQ(orders.size(), 2u);  // both orders come up
}

// On the in-memory sound device: the two tracks take turns as each one
// ends. While no stream can play (no device, the music option off, the
// debug state "sound" off) no track is asked for, not even opened, and
// the one that was next plays once music can play again.
TEST_F(MissionScriptTest, MusicIsAskedForOnlyWhileItCanPlay) {
    ASSERT_TRUE(LinkTreeData({"music"}, {"music/fieldbattle.ogg", "music/valiantnobles.ogg"}));
    CreateDebugPane(m_scratch->File("console.history"));
    ResetDebugStates();
    SoundManager::Shutdown();
    FakeSoundReset();
    SoundManager::SetManualThreadsForTests(true);
    // Each row switches off one of the three conditions and leaves the other two on, so each is
    // shown to hold the music back by itself.
    const struct {
        const char* name;
        bool device, musicOption, soundState;
    } cases[] = {
        {"no device", false, true, true},
        {"music option off", true, false, true},
        {"debug state sound off", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own, whose music slot has never loaded a track; a
        // Flag game, which runs nothing but the music.
        auto played = std::make_unique<World>(nullptr, nullptr);
        played->descriptor.gameType = kGameTypeFlag;
        MusicChannel& music = played->music;
        script.Attach(played.get(), &hud, &cameras, &link);
        // In the "no device" case the sound manager stays shut down through the waiting period and
        // is started only after it.
        if (c.device) {
            ASSERT_TRUE(SoundManager::Init(nullptr));
        }
        g_SoundMusicEnabled = c.musicOption;
        DebugStateValue(DebugState::Sound) = c.soundState;
        script.Reset();
        // A copy, because it is compared with file names after many more updates of the script.
        const std::vector<std::string> playlist = script.GetPlaylist();
        // Counted after the device has started, so the buffers it makes for itself do not look
        // like a stream.
        const int buffers = FakeSoundBuffersCreated();  // the pool of 3D buffers
        for (int i = 0; i < 31; ++i) script.Update(0.02f);
        EXPECT_EQ(0, script.GetMusicIndex()) << "asked for a track that cannot play";
        EXPECT_TRUE(music.GetFileName().empty()) << "a track was opened";
        EXPECT_EQ(buffers, FakeSoundBuffersCreated()) << "no stream was tried";

        if (!c.device) {
            ASSERT_TRUE(SoundManager::Init(nullptr));
        }
        g_SoundMusicEnabled = true;
        DebugStateValue(DebugState::Sound) = true;
        // One update with everything on is enough to start the first track. It is still
        // playlist[0], so the updates spent waiting did not use up a place in the list.
        script.Update(0.02f);
        EXPECT_TRUE(music.IsPlaying());
        EXPECT_EQ(playlist[0], music.GetFileName());
        script.Update(0.02f);
        EXPECT_EQ(playlist[0], music.GetFileName()) << "one track at a time";
        // The track ends, and the other follows.
        SoundManager::FreeSound(music.GetSoundId());
        script.Update(0.02f);
        EXPECT_EQ(playlist[1], music.GetFileName());
        SoundManager::FreeSound(music.GetSoundId());
        script.Update(0.02f);
        // After the second track the list starts over with the first.
        EXPECT_EQ(playlist[0], music.GetFileName());
        // The script still points into the world about to be destroyed. It has to be attached to
        // the fixture's world first, or it would keep pointers to freed memory.
        script.Attach(world.get(), &hud, &cameras, &link);
        played.reset();
        // Each case has to begin without a device, or the "no device" case and the buffer counts
        // would depend on the one before.
        SoundManager::Shutdown();
        FakeSoundReset();
    }
    // These switches are global, so they are put back for the tests that run after this one.
    SoundManager::SetManualThreadsForTests(false);
    g_SoundMusicEnabled = true;
    DestroyDebugPane();
}

// Adds what a Slayer game needs: a value of 9000 for the clock to end on, and one spawn record
// with an interval of 3 s.
class SlayerTest : public MissionScriptTest {
protected:
    void SetUp() override {
        MissionScriptTest::SetUp();
        world->AddSide();
        world->descriptor.missionValue = 9000.0f;
        const Vector3 first{5.0f, 6.0f, 7.0f};
        world->AddSpawn(&first, 0, 3.0f, 10);
    }
};

TEST_F(SlayerTest, AWipedOutSideComesBackOnceAfterTheSpawnInterval) {
    // Set before Start, so the wiped-out side is queued by the very first update, with no time
    // passed.
    link.living[0] = 0;
    link.living[1] = 2;
    Start(kGameTypeSlayer, 0);
    ASSERT_EQ(script.GetPendingRespawns().size(), 1u);
    EXPECT_EQ(hud.scoreTables, std::vector<float>{2.5f});
    // Still inside the interval of 3 s. The side is empty in each of these steps, yet the entry
    // already waiting keeps it from being queued again.
    Run(2.9f);
    EXPECT_EQ(script.GetPendingRespawns().size(), 1u);  // no second entry
    EXPECT_TRUE(link.respawns.empty());
    Run(0.2f);
    ASSERT_EQ(link.respawns.size(), 1u);
    EXPECT_EQ(link.respawns[0].side, 0);
    EXPECT_EQ(link.respawns[0].type, 0);
    // The place comes from the spawn record the fixture added.
    EXPECT_EQ(link.respawns[0].position.x, 5.0f);
    EXPECT_EQ(link.respawns[0].position.z, 7.0f);
    EXPECT_TRUE(script.GetPendingRespawns().empty());

    // The other side: queued without the score table.
    link.living[1] = 0;
    Run(kStep);
    ASSERT_EQ(script.GetPendingRespawns().size(), 1u);
    EXPECT_EQ(script.GetPendingRespawns().front().side, 1);
    EXPECT_EQ(hud.scoreTables.size(), 1u);
}

TEST_F(SlayerTest, WithoutSpawnRecordsAWipedOutSideWaits) {
    // Loops over a copy of the list, because RemoveSpawn takes entries out of the original while
    // the loop is running.
    for (SpawnRecord* s : std::vector<SpawnRecord*>(world->spawns)) world->RemoveSpawn(s);
    link.living[0] = 0;
    Start(kGameTypeSlayer, 0);
    // Longer than the 3 s interval, so a queued side would have come back by now.
    Run(5.0f);
    EXPECT_TRUE(script.GetPendingRespawns().empty());
    EXPECT_TRUE(link.respawns.empty());
}

TEST_F(SlayerTest, TheGameEndsOnTheClockOrTheEndKey) {
    Start(kGameTypeSlayer, 0);
    world->gameClock = 8999.0f;
    Run(kStep);
    EXPECT_TRUE(hud.modes.empty());
    // The limit itself counts: 8999 plays on, 9000 ends the game. The clock stays where it is put,
    // since Run does not update the world.
    world->gameClock = 9000.0f;
    Run(kStep);
    EXPECT_EQ(hud.modes, std::vector<int>{4});
    Run(kStep);
    EXPECT_EQ(hud.modes.size(), 1u);  // the HUD has left its playing mode

    // A fresh HUD is back in mode 0 and the clock is at 0, so the second ending can come only from
    // the key.
    hud = FakeHud();
    world->gameClock = 0.0f;
    link.keysPressed.insert(kSlayerEndKey);
    Run(kStep);
    EXPECT_EQ(hud.modes, std::vector<int>{4});
}

// A Flag game on the same level, with its spawn record and a value in the
// descriptor: a wiped-out side stays out, and neither the clock past the
// value nor the Slayer end key ends it.
TEST_F(SlayerTest, AFlagGameRunsNoRules) {
    // The wiped-out side and the pressed key are in place before Start, so they are present in the
    // first update as well as the later ones.
    link.living[0] = 0;
    link.keysPressed.insert(kSlayerEndKey);
    Start(kGameTypeFlag, 0);
    world->gameClock = 9000.0f;
    Run(10.0f);
    EXPECT_TRUE(script.GetPendingRespawns().empty());
    EXPECT_TRUE(link.respawns.empty());
    EXPECT_TRUE(hud.modes.empty());
    EXPECT_TRUE(hud.scoreTables.empty());
}

TEST_F(MissionScriptTest, UnknownMissionsRunNoRules) {
    // One number above and one below the known missions 0 to 3.
    for (int mission : {4, -1}) {
        hud = FakeHud();
        link = FakeLink();
        link.living[0] = 0;
        Start(kGameTypeObjective, mission);
        Run(10.0f);
        // A known mission would be at step 1 straight after Start. Here ten seconds pass without
        // leaving step 0, and neither a fade nor a respawn is asked for.
        EXPECT_EQ(script.GetStep(), 0);
        EXPECT_TRUE(hud.fades.empty());
        EXPECT_TRUE(link.respawns.empty());
    }
}

}  // namespace
