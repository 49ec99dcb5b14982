/*
 * Plays a whole match without a screen, for tests to inspect. SetUp prepares a scratch folder, the
 * null renderer, the pools and a fixed random seed; StartGame then loads the tables and level and
 * ties the mission rules to the world, the HUD and the link. Play steps world and rules together
 * until the HUD leaves mode 0, and Tally reads the result. Global settings and tables are touched
 * on the way, so TearDown has to put them back.
 */
#include "bot_game_support.h"

#include "ai/bot_director.h"
#include "core/helpers/data_text.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "gfx/models/model.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_pools.h"
#include "support/null_renderer_fixture.h"
#include "support/tree_data.h"
#include "support/unit_tables.h"
#include "world/animation_registry.h"
#include "world/game_camera.h"
#include "world/local_player.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"

namespace {

std::string RecentProblemText() {
    std::string all;
    for (const std::string& p : RecentDataProblems()) all += p + "\n";
    return all;
}

}  // namespace

int WorldMissionLink::CountLivingSoldiers(int side) {
    // A negative side is caught before the cast, which would turn -1 into a huge unsigned index. A
    // side without a list counts as 0.
    const std::vector<Soldier*>* list = side >= 0 ? world->GetSideSoldiers(static_cast<unsigned>(side)) : nullptr;
    if (!list) return 0;
    int living = 0;
    for (const Soldier* soldier : *list) living += soldier->health > 0.0f ? 1 : 0;
    return living;
}

bool WorldMissionLink::RespawnSoldier(const Vector3& position, int side, int type) {
    ++respawns;
    world->RespawnSoldier(&position, side, type);
    return true;
}

void BotGameTest::SetUp() {
    scratch = std::make_unique<ScratchDir>();
    workingDir = std::make_unique<ScopedWorkingDir>(scratch->Path());
    ASSERT_TRUE(workingDir->Active());
    SetDataProblemEcho(false);
    ASSERT_TRUE(StartNullRenderer());
    CreateModelNodePool();
    CreateCollisionPools();
    g_LocalPlayer = nullptr;
    // The same seed before each game makes the random sequence start at the same place.
    RandomSeed(17);
    // The hardest bots (the difficulty option 3 and above): the liveliest
    // battle.
    m_keptDifficulty = g_Settings.difficulty;
    g_Settings.difficulty = 3;
}

void BotGameTest::TearDown() {
    // The rules hold plain pointers to the world, the HUD and the link, so they let go before
    // world and link are destroyed.
    missions.Attach(nullptr, nullptr, nullptr, nullptr);
    // Back to the program's start: no player, control on.
    g_GameCamera.SetLocalPlayer(nullptr);
    g_GameCamera.SetPlayerControl(true);
    world.reset();
    link.reset();
    ClearModelCache();
    DestroyCollisionPools();
    StopNullRenderer();
    // The type tables are shared by the whole program; units loaded for this game would otherwise
    // still be there in the next test.
    SoldierTypeTable::Clear();
    WeaponTypeTable::Clear();
    GrenadeTypeTable::Clear();
    VehicleTypeTable::Clear();
    SetDataProblemEcho(true);
    g_Settings.difficulty = m_keptDifficulty;
    // Leave the scratch folder first, then release it: the reverse of SetUp.
    workingDir.reset();
    scratch.reset();
}

::testing::AssertionResult BotGameTest::StartGame(const std::string& levelPath, int gameType, float missionValue) {
    ::testing::AssertionResult data =
        LinkTreeData({"stats", "animations", "levels", "models/land", "models/objects", "models/characters",
                      "models/weapons", "models/projectiles", "models/vehicles"},
                     {"models/characters/soldier.mbm", "models/land/greenvale.mbm", "models/land/frontier.mbm"});
    if (!data) return data;
    if (::testing::AssertionResult caches = ShareGameCaches(); !caches) return caches;
    if (!LoadUnitTables())
        return ::testing::AssertionFailure() << "the game's tables do not load: " << RecentProblemText();
    world = std::make_unique<World>(nullptr, MakeBotDirector());
    // Every collision pass in every step: the game plays out the same on a
    // busy machine and under the sanitizers.
    world->collision.timed = false;
    world->descriptor.levelPath = levelPath;
    world->descriptor.gameType = gameType;
    world->descriptor.missionValue = missionValue;
    world->descriptor.profileIndex = -1;
    if (!world->LoadLevel(levelPath, LevelLoadMask::kAll))
        return ::testing::AssertionFailure() << "cannot load " << levelPath << ": " << RecentProblemText();
    link = std::make_unique<WorldMissionLink>(world.get());
    // As on the game screen: the player's soldier takes the game's steps,
    // with nobody at the controls.
    g_GameCamera.SetPlayerControl(true);
    // A test may play several games on one fixture. The last game's end mode would still be set
    // here, and Play would stop before its first step.
    hud = RecordingMissionHud();
    missions.Reset();
    missions.Attach(world.get(), &hud, nullptr, link.get());
    missions.Update(0.0f);
    return ::testing::AssertionSuccess();
}

// Runs whole steps, so it can overshoot: 1 second in steps of 0.4 plays three and returns about
// 1.2. It returns 0 if the game has already ended. dt must be above zero for the time to run out.
float BotGameTest::Play(float seconds, float dt) {
    float played = 0.0f;
    while (played < seconds && hud.mode == 0) {
        // The world moves first, so the rules judge the state this step has just produced.
        world->Update(dt);
        missions.Update(dt);
        played += dt;
    }
    return played;
}

std::vector<SideTally> BotGameTest::Tally() const {
    std::vector<SideTally> out(static_cast<size_t>(world->GetSideCount()));
    for (int side = 0; side < world->GetSideCount(); ++side) {
        SideTally& t = out[static_cast<size_t>(side)];
        t.kills = world->GetKills(side);
        t.deaths = world->GetDeaths(side);
        t.teamKills = world->GetTeamKills(side);
        t.score = world->GetScore(side);
    }
    return out;
}
