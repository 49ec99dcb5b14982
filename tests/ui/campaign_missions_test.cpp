// The campaign played through, headless: for every mission of the Objective
// list, a profile that has come that far opens the mission from the
// campaign's missions page, and a scripted player at the bound keys and the
// mouse plays it (sits through the intro and the dialogue, answers its
// waiting line, then fights, collects parts or walks to the goal) until the
// mission's script ends it and the campaign shows its missions page again,
// with the next mission open and playable.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/math/random.h"
#include "core/profiles/profiles.h"
#include "core/screens/screen_stack.h"
#include "scripted_player.h"
#include "screens_test_support.h"
#include "ui/menu/menu.h"
#include "ui/screens/campaign.h"
#include "ui/screens/game.h"
#include "world/mission_script.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

struct MissionCase {
    const char* name;
    int index;  // in the Objective list
    const char* level;
    ScriptedPlayer::Goal goal;
    Vector3 area;  // where a ReachArea player walks to
    float maxSeconds;  // game time the scripted player may take
};

void PrintTo(const MissionCase& c, std::ostream* os) { *os << c.name; }

constexpr float kStep = 1.0f / 30.0f;

class CampaignMissionsTest : public LevelScreensTest, public ::testing::WithParamInterface<MissionCase> {
protected:
    // One frame of whatever screen is on top, as the main loop runs it.
    static void StepTop(float dt) {
        Frame();
        if (!g_ScreenStack.empty()) g_ScreenStack.front()->Update(dt);
        DeletePoppedScreens();
    }
    static CGame* TopGame() { return g_ScreenStack.empty() ? nullptr : dynamic_cast<CGame*>(g_ScreenStack.front()); }
    static CCampaign* TopCampaign() {
        return g_ScreenStack.empty() ? nullptr : dynamic_cast<CCampaign*>(g_ScreenStack.front());
    }

    // The missions page of the profile; its tile of mission index is
    // clicked, and the game it starts is returned.
    CGame* StartFromMissionsPage(CCampaign& campaign, int index) {
        Menu& page = *campaign.GetPageMenu(CCampaign::kPageMissions);
        SettleMenu(campaign, page);
        const std::vector<MissionEntry>& missions = campaign.GetMissions(0);
        if (index >= static_cast<int>(missions.size())) return nullptr;
        ClickWidgetOf(campaign, page, missions[static_cast<size_t>(index)].tile->GetId());
        if (campaign.GetNextPage() != CCampaign::kStartGame) return nullptr;
        SettleMenu(campaign, page);
        DeletePoppedScreens();
        return TopGame();
    }
};

TEST_P(CampaignMissionsTest, TheScriptedPlayerCompletesTheMission) {
    const MissionCase& c = GetParam();
    ASSERT_TRUE(MenuDataPresent());
    ASSERT_TRUE(LoadUnitTables());
    // The same battle whichever tests ran before.
    RandomSeed(17);
    AddProfiles(1);
    Profile& profile = g_Profiles[0];

    auto* campaign = new CCampaign(CCampaign::kPageMissions, 0, 0);
    PushScreen(campaign);
    // The profile has completed the missions before this one.
    ASSERT_GT(profile.missions[0].size(), static_cast<size_t>(c.index));
    const size_t count = profile.missions[0].size();
    for (int i = 0; i <= c.index; ++i) profile.missions[0][static_cast<size_t>(i)].unlocked = true;

    CGame* game = StartFromMissionsPage(*campaign, c.index);
    ASSERT_NE(nullptr, game) << "the mission's tile starts a game";
    // Every collision pass in every step: the game plays out the same on a
    // busy machine and under the sanitizers.
    game->GetWorld().collision.timed = false;
    ASSERT_EQ(c.level, game->GetWorld().descriptor.levelPath);
    ASSERT_EQ(c.index, game->GetWorld().descriptor.missionIndex);
    // The soldiers join the level on its first frames.
    for (int i = 0; i < 10 && game->GetWorld().soldiers.empty(); ++i) StepTop(kStep);
    ASSERT_FALSE(game->GetWorld().soldiers.empty()) << c.level << " loaded";
    if (c.goal == ScriptedPlayer::Goal::ReachArea) {
        // The point walked to lies on the land, inside the mission's goal box.
        float ground = 0.0f;
        ASSERT_TRUE(game->GetWorld().terrain.GetHeightAt(c.area.x, c.area.y, &ground, nullptr, nullptr));
        EXPECT_TRUE(kMission2GoalArea.Contains(Vector3{c.area.x, c.area.y, ground}))
            << "the ground at " << c.area.x << "," << c.area.y << " is at " << ground;
    }

    ScriptedPlayer player(c.goal, c.area);
    float played = 0.0f, playFrom = -1.0f, goalAt = -1.0f;
    bool gameOver = false;
    while (played < c.maxSeconds) {
        CGame* now = TopGame();
        if (!now) break;  // the mission replaced the screens
        World& world = now->GetWorld();
        const int step = now->GetMissionScript().GetStep();
        if (step >= 3 && playFrom < 0.0f) playFrom = played;
        if (step >= 4 && goalAt < 0.0f) goalAt = played;
        if (now->GetUi().GetMode() == CGameUI::kModeGameOver) {
            gameOver = true;
            break;
        }
        player.Drive(world, now->GetCameras(), kStep);
        StepTop(kStep);
        played += kStep;
    }
    ScriptedPlayer::ReleaseAll();
    std::printf("[ mission  ] %s: play from %.0f s, goal at %.0f s, done at %.0f s, %.0f s firing\n", c.name,
                playFrom, goalAt, played, player.GetSecondsFiring());
    if (CGame* left = TopGame()) {
        const std::vector<Soldier*>* enemies = left->GetWorld().GetSideSoldiers(1);
        int living = 0;
        if (enemies)
            for (const Soldier* s : *enemies) living += s->IsAlive() ? 1 : 0;
        const Soldier* me = left->GetWorld().GetLocalPlayer();
        FAIL() << c.name << ": not completed after " << played << " s (step " << left->GetMissionScript().GetStep()
               << (gameOver ? ", game over" : "") << ", " << living << " enemies alive, the player "
               << (me ? "at " + std::to_string(me->motion.position.x) + "," + std::to_string(me->motion.position.y)
                      : std::string("gone"))
               << ")";
    }
    if (c.goal != ScriptedPlayer::Goal::ReachArea) {
        EXPECT_GT(player.GetSecondsFiring(), 0.0f) << "the player fought";
    }

    // The mission's end shows the campaign's missions page for the profile,
    // with the next mission open (and nothing past it).
    CCampaign* back = TopCampaign();
    ASSERT_NE(nullptr, back) << "now on " << GetCurrentScreenName();
    EXPECT_EQ(CCampaign::kPageMissions, back->GetPage());
    EXPECT_EQ(0, back->GetProfileIndex());
    EXPECT_EQ(0, back->GetGameType());
    ASSERT_EQ(count, profile.missions[0].size()) << "no entry added past the list";
    const size_t next = static_cast<size_t>(c.index) + 1;
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(i <= next, static_cast<bool>(profile.missions[0][i].unlocked)) << "mission " << i;
    if (next < count) {
        CGame* following = StartFromMissionsPage(*back, static_cast<int>(next));
        ASSERT_NE(nullptr, following) << "the opened mission starts";
        EXPECT_EQ(static_cast<int>(next), following->GetWorld().descriptor.missionIndex);
    }
}

const MissionCase kCampaign[] = {
    {"TheRidge", 0, "data\\levels\\mission01.txt", ScriptedPlayer::Goal::ClearEnemies, {0.0f, 0.0f, 0.0f}, 240.0f},
    {"RaiseAnArmy", 1, "data\\levels\\mission02.txt", ScriptedPlayer::Goal::RaiseArmy, {0.0f, 0.0f, 0.0f}, 420.0f},
    {"TheLowRoad", 2, "data\\levels\\mission03.txt", ScriptedPlayer::Goal::ReachArea, {5.0f, -80.0f, -45.0f}, 240.0f},
    {"TheOldFortress", 3, "data\\levels\\mission04.txt", ScriptedPlayer::Goal::ClearEnemies, {0.0f, 0.0f, 0.0f}, 300.0f},
};

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignMissionsTest, ::testing::ValuesIn(kCampaign),
                         [](const ::testing::TestParamInfo<MissionCase>& info) { return std::string(info.param.name); });

}  // namespace
