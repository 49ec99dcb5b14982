// The world container: its lists and sides, loading a level into it, the
// per-frame step, scores, change flags, the water test and what the scene's
// visibility thread gathers from it.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "ai/bot_director.h"
#include "core/helpers/data_text.h"
#include "core/profiles/profiles.h"
#include "gfx/models/model_node.h"
#include "gfx_null/null_backend.h"
#include "scene/visibility_updater.h"
#include "world/game_camera.h"
#include "world/generic_object.h"
#include "world/soldier.h"
#include "world/local_player.h"
#include "world_fixture.h"

namespace {

const char* const kCrate = "data\\models\\objects\\crate.mbm";
// A small level with one or more lines in each section the tests look at. Soldiers use sides 0 and
// 2 only, which leaves a gap at side 1. The last field of a spawn line begins with its number of
// points, so the first line has two and the second none.
const char* const kSmallLevel =
    "Soldiers\ncnt: 3\nh\n0\t0\t(0,0,3)\t0\n0\t1\t(3,2,3)\t0\n2\t2\t(40,10,3)\t3.14\n\n"
    "Generic\ncnt: 2\nh\ndata\\models\\objects\\crate.mbm\t1\t(6,6,0)\t0.5\n"
    "data\\models\\objects\\flag_base.mbm\t0\t(9,9,0)\t0\n\n"
    "Spawns\ncnt: 2\nh\n2\t5.0\t10\t2,(40,10,3),(45,12,3)\n0\t4.0\t1\t0\n\n"
    "Waters\ncnt: 1\nh\n(0,0,-1)\t(10,0,-1)\t(10,10,-1)\t(0,10,-1)\n\n"
    "Grasses\ncnt: 1\nh\n(0,0,0)\t(5,0,0)\t(5,5,0)\t(0,5,0)\t0.5\n\n"
    "Trees\ncnt: 1\nh\n(0,0,0)\t(5,0,0)\t(5,5,0)\t(0,5,0)\t0.5\n\n"
    "ControlPoints\ncnt: 1\nh\n1\t(-20,20,1)\t0.75\n\n"
    "Procedural\nh\n0.001\t0.002\t3.0\n";

TEST_F(WorldTest, ANewWorldHasOneEmptySideAndRuns) {
    EXPECT_EQ(world->GetSideCount(), 1);
    EXPECT_TRUE(world->timeRunning);
    EXPECT_TRUE(world->unitsActive);
    EXPECT_TRUE(world->dialogue.IsActive());
    ASSERT_NE(world->GetVisibilityUpdater(), nullptr);
    EXPECT_EQ(world->GetVisibilityUpdater()->GetFrustumCount(), 7);
    // The updater exists from the start but stays off until a level is loaded or a caller enables
    // it.
    EXPECT_FALSE(world->GetVisibilityUpdater()->IsEnabled());
    EXPECT_EQ(world->GetSideSoldiers(0)->size(), 0u);
    // A side that does not exist gives null, while an existing side without soldiers gives an
    // empty list, so callers must check before using the result.
    EXPECT_EQ(world->GetSideSoldiers(1), nullptr);
}

// The hooks the hit code and the world renderer call show and draw nothing.
TEST_F(WorldTest, TheGlobalModelAndWorldTextDrawNothing) {
    // Empties the draw log first, so that any call found below comes from the two hooks.
    NullClearLog();
    const Vector3 at{1, 2, 3};
    ShowWorldText("25", 0, 0, &at);
    DrawGlobalModel();
    EXPECT_TRUE(NullGetDrawCalls().empty());
}

TEST_F(WorldTest, TheLocalPlayerIsTheCamerasTarget) {
    // A load makes the file's first soldier the player.
    ASSERT_TRUE(LoadText("Soldiers\ncnt: 2\nh\n0\t0\t(0,0,3)\t0\n1\t1\t(5,0,3)\t0\n"));
    // Stops here if the load went wrong, since front and back on an empty list are undefined.
    ASSERT_EQ(world->soldiers.size(), 2u);
    Soldier* first = world->soldiers.front();
    Soldier* second = world->soldiers.back();
    EXPECT_EQ(world->GetLocalPlayer(), first);
    EXPECT_EQ(g_GameCamera.target, first);
    EXPECT_TRUE(first->playerControlled);
    // Handing control over moves the camera and the player flag.
    world->SetLocalPlayer(second);
    EXPECT_EQ(g_LocalPlayer, second);
    EXPECT_EQ(g_GameCamera.target, second);
    // Exactly one of the two soldiers may carry the player flag, so the old one must lose it in
    // the same call.
    EXPECT_FALSE(first->playerControlled);
    EXPECT_TRUE(second->playerControlled);
}

TEST_F(WorldTest, ClearLeavesNoSideAndSidesGrowOneByOne) {
    // A cleared world has no side at all, unlike a new one, which starts with one.
    world->Clear();
    EXPECT_EQ(world->GetSideCount(), 0);
    for (int i = 1; i <= 3; ++i) {
        world->AddSide();
        EXPECT_EQ(world->GetSideCount(), i);
    }
}

TEST_F(WorldTest, LoadsALevelIntoItsLists) {
    // The level names the crate and flag base models, so their files must be in place before the
    // load for the HasModel check below to hold.
    ASSERT_TRUE(LinkObjectModels());
    ASSERT_TRUE(LoadText(kSmallLevel)) << ProblemText();
    EXPECT_EQ(world->levelFile, "data\\levels\\test.txt");
    EXPECT_EQ(world->GetSideCount(), 3);  // sides 0 and 2 used, 1 between
    // Two Generic lines and the control point, which is kept in this list as well as in
    // controlPoints.
    ASSERT_EQ(world->genericObjects.size(), 3u);
    // Only the control point enters controlPoints, not a Generic line
    // naming the same model.
    ASSERT_EQ(world->controlPoints.size(), 1u);
    GenericObject* point = world->controlPoints[0];
    EXPECT_EQ(point->ownerSide, 1);
    EXPECT_EQ(point->kind, 0);
    EXPECT_FLOAT_EQ(point->GetPosition()->x, -20.0f);
    EXPECT_NEAR(point->GetYaw(), 0.75f, 1e-5f);
    GenericObject* crate = world->genericObjects[0];
    EXPECT_EQ(crate->kind, 1);
    EXPECT_TRUE(crate->IsDestructible());
    EXPECT_EQ(crate->health, kGenericObjectHealth);
    EXPECT_TRUE(crate->HasModel());
    EXPECT_NEAR(crate->GetYaw(), 0.5f, 1e-5f);
    // n = 0 makes no spawn record.
    ASSERT_EQ(world->spawns.size(), 1u);
    EXPECT_EQ(world->spawns[0]->points.size(), 2u);
    EXPECT_EQ(world->spawns[0]->side, 2);
    EXPECT_EQ(world->waterQuads.size(), 1u);
    EXPECT_EQ(world->grassAreas.size(), 1u);
    EXPECT_EQ(world->treeAreas.size(), 1u);
    float tree = 0, rock = 0, grass = 0;
    world->GetProceduralParams(&tree, &rock, &grass);
    EXPECT_FLOAT_EQ(tree, 0.001f);
    EXPECT_FLOAT_EQ(grass, 3.0f);
    // A successful load switches the visibility updater on.
    EXPECT_TRUE(world->GetVisibilityUpdater()->IsEnabled());
    // The load adds soldiers but leaves no change mark behind, so the first frame does not see the
    // fresh level as a change.
    EXPECT_FALSE(world->IsChanged(kChangedSoldiers));
}

TEST_F(WorldTest, ALevelWithoutProceduralReportsZeros) {
    ASSERT_TRUE(LoadText("Soldiers\ncnt: 1\nh\n0\t0\t(0,0,3)\t0\n"));
    EXPECT_EQ(world->GetSideCount(), 1);
    ASSERT_EQ(world->soldiers.size(), 1u);
    EXPECT_EQ(g_LocalPlayer, world->soldiers.front());
    // Starts at ones so that the zeros must have been written by the call.
    float v[3] = {1, 1, 1};
    world->GetProceduralParams(&v[0], &v[1], &v[2]);
    EXPECT_EQ(v[0] + v[1] + v[2], 0.0f);
}

// A file that cannot be used changes nothing, and the passes run on.
TEST_F(WorldTest, AFailedLoadKeepsTheWorldAsItWas) {
    // The only soldier is on side 1, which makes two sides, and there is one water quad. Neither
    // matches a new world, so a failed load that reset the world would show up in the checks
    // below.
    ASSERT_TRUE(LoadText("Soldiers\ncnt: 1\nh\n1\t0\t(0,0,3)\t0\nWaters\ncnt: 1\nh\n(0,0,0)\t(1,0,0)\t(1,1,0)\t(0,1,0)\n"));
    const struct {
        const char* what;
        std::string path;
        std::string text;
    } cases[] = {
        {"missing", "data\\levels\\missing.txt", ""},
        {"outside data", "..\\levels\\x.txt", ""},
        {"not a level", "data\\levels\\junk.txt", "just some text\n"},
        {"bad terrain", "data\\levels\\bad.txt", "Terrain\ncnt: 1\nh\ndata\\models\\nowhere.mbm\n"},
    };
    for (const auto& c : cases) {
        // Only the cases with text get a file; the first two are meant to fail on the path alone.
        if (!c.text.empty()) WriteGameFile(c.path, c.text);
        // Forgets the messages of the previous case, so each failed load has to report its own.
        ClearDataProblems();
        EXPECT_FALSE(world->LoadLevel(c.path, LevelLoadMask::kAll)) << c.what;
        EXPECT_FALSE(Problems().empty()) << c.what << ": no message";
        EXPECT_EQ(world->GetSideCount(), 2) << c.what;
        EXPECT_EQ(world->waterQuads.size(), 1u) << c.what;
        EXPECT_EQ(world->levelFile, "data\\levels\\test.txt") << c.what;
        EXPECT_TRUE(world->GetVisibilityUpdater()->IsEnabled()) << c.what;
    }
}

TEST_F(WorldTest, RemovingWhatIsNotInTheWorldFreesNothing) {
    const Vector3 at{1, 2, 3};
    // Never added to a list, so the test still owns it. Were the refused removal to free it, the
    // calls after it would touch dead memory and the delete would free it twice.
    GenericObject* stray = new GenericObject(world.get());
    world->RemoveGenericObject(stray);
    EXPECT_TRUE(HasProblem("not in the world"));
    stray->SetPosition(&at);  // still alive: freed below, once
    delete stray;

    // The temporary vector is gone when the statement ends, so the four corners have to be copied
    // during the call.
    WaterQuad* quad = world->AddWaterQuad(std::vector<Vector3>(4, at).data());
    world->RemoveWaterQuad(quad);
    EXPECT_TRUE(world->waterQuads.empty());
    SpawnRecord* spawn = world->AddSpawn(&at, 0, 1.0f, -4);
    // A negative count is raised to 0.
    EXPECT_EQ(spawn->remaining, 0);
}

TEST_F(WorldTest, GenericObjectDefaultsDamageAndKinds) {
    GenericObject object(world.get());
    EXPECT_EQ(object.health, 1000.0f);
    EXPECT_EQ(object.kind, 0);
    EXPECT_FALSE(object.IsDestructible());
    EXPECT_FALSE(object.HasModel());
    EXPECT_EQ(object.body.mass, 10.0f);
    EXPECT_EQ(object.body.restitution, 0.2f);
    const struct {
        int kind;
        bool destructible;
    } kinds[] = {{0, false}, {1, true}, {2, true}, {3, false}, {-1, false}};
    // Only kinds 1 and 2 can be destroyed; values outside the known range count as not
    // destructible.
    for (const auto& k : kinds) {
        object.kind = k.kind;
        EXPECT_EQ(object.IsDestructible(), k.destructible) << k.kind;
    }
    // The loop leaves kind at -1, so this also shows that ApplyDamage does not ask IsDestructible
    // itself: 1000 - 400 = 600 is taken all the same.
    object.ApplyDamage(400);
    EXPECT_EQ(object.health, 600.0f);
    EXPECT_TRUE(object.IsAlive());
    object.ApplyDamage(5000);
    // 600 - 5000 stops at 0, and an object with no health is no longer alive.
    EXPECT_EQ(object.health, 0.0f);
    EXPECT_FALSE(object.IsAlive());
}

TEST_F(WorldTest, AGenericObjectFollowsItsBody) {
    ASSERT_TRUE(LinkObjectModels());
    const Vector3 at{5, 6, 1};
    GenericObject* crate = world->CreateGenericObject(kCrate, &at, 0.3f);
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(world->IsChanged(kChangedObjects));
    // Moves the body alone; the model's matrix and the collision sphere catch up in Update.
    crate->body.position = Vector3{7, 8, 2};
    world->Update(0.016f);
    const Matrix4* m = crate->GetTransform();
    // Elements 3 and 11 hold the x and z of the translation.
    EXPECT_FLOAT_EQ(m->m[3], 7.0f);
    EXPECT_FLOAT_EQ(m->m[11], 2.0f);
    EXPECT_NEAR(crate->GetYaw(), 0.3f, 1e-5f);  // the turn is kept
    // The wide tolerance leaves room for a sphere whose centre is not at the model's origin.
    EXPECT_NEAR(crate->collision.GetSphere().centre.x, 7.0f, 1.0f);
    EXPECT_FALSE(world->IsChanged(kChangedObjects));  // flushed by the frame
    // A path that climbs out with two dots is refused and yields null.
    EXPECT_EQ(world->CreateGenericObject("..\\crate.mbm", &at, 0.0f), nullptr);
}

TEST_F(WorldTest, ScoresRankingNamesAndColours) {
    // The mode must be set before the load, which creates the score record for it.
    world->descriptor.gameType = kGameTypeSlayer;
    ASSERT_TRUE(LoadText("Soldiers\ncnt: 3\nh\n0\t0\t(0,0,3)\t0\n1\t0\t(0,0,3)\t0\n2\t0\t(0,0,3)\t0\n"));
    ASSERT_NE(world->scores, nullptr);
    // Side 0 scores 1, side 1 scores 3, side 2 scores 2.
    const int kills[] = {2, 3, 2};
    for (int side = 0; side < 3; ++side)
        for (int k = 0; k < kills[side]; ++k) world->CountKill(side, nullptr);
    // A death costs a point: side 0 has 2 kills and ends at 1.
    world->CountDeath(0);
    std::vector<int> ranking;
    world->GetSideRanking(&ranking);
    // The ranking lists side numbers, best score first. It is read before the team kill below,
    // which lowers side 1 from 3 to 2 and ties it with side 2.
    EXPECT_EQ(ranking, (std::vector<int>{1, 2, 0}));
    world->CountTeamKill(1);
    EXPECT_EQ(world->GetScore(1), 2);
    EXPECT_EQ(world->GetTeamKills(1), 1);
    // Bad sides read zero and change nothing.
    world->CountKill(7, nullptr);
    // Both ends of the range matter, as a negative side would otherwise index in front of the
    // list.
    world->CountKill(-1, nullptr);
    EXPECT_EQ(world->GetKills(7), 0);
    EXPECT_EQ(world->GetScore(-1), 0);

    // Player 0 takes its name from the first profile, other sides of the game have a made-up one,
    // and an index past the last side gives an empty string.
    g_Profiles = {Profile{}};
    g_Profiles[0].name = "Aldo";
    std::string name;
    world->GetPlayerName(&name, 0);
    EXPECT_EQ(name, "Aldo");
    world->GetPlayerName(&name, 2);
    EXPECT_EQ(name, "ZivOzo2");
    world->GetPlayerName(&name, 3);
    EXPECT_EQ(name, "");
    // The profiles are global, so they are emptied again to keep them out of later tests.
    g_Profiles.clear();

    const struct {
        int side;
        Vector3 colour;
    } colours[] = {{0, {0, 1, 0}}, {1, {1, 0, 0}}, {2, {0, 0, 1}}, {3, {1, 1, 1}}, {-1, {1, 1, 1}}};
    // Sides 0 to 2 have colours of their own and any other number gives white.
    for (const auto& c : colours) {
        Vector3 out;
        world->GetSideColour(&out, c.side);
        EXPECT_EQ(out.x, c.colour.x) << c.side;
        EXPECT_EQ(out.y, c.colour.y) << c.side;
        EXPECT_EQ(out.z, c.colour.z) << c.side;
    }
}

TEST_F(WorldTest, WithoutAScoreRecordEverythingReadsEmpty) {
    ASSERT_TRUE(LoadText("Soldiers\ncnt: 1\nh\n0\t0\t(0,0,3)\t0\n"));
    EXPECT_EQ(world->scores, nullptr);
    ASSERT_NE(world->campaignKills, nullptr);  // Objective mode
    // Without scores the call must still be harmless, and with no killer given it must not raise
    // the campaign counter either.
    world->CountKill(0, nullptr);
    EXPECT_EQ(*world->campaignKills, 0);  // no local player killed anything
    EXPECT_EQ(world->GetKills(0), 0);
    std::string name = "x";
    world->GetPlayerName(&name, 0);
    EXPECT_EQ(name, "");
    Vector3 colour;
    world->GetSideColour(&colour, 0);
    // White again, 1 + 1 + 1, the same answer as for a side that does not exist.
    EXPECT_EQ(colour.x + colour.y + colour.z, 3.0f);
}

TEST_F(WorldTest, SlayerGamesKeepScoresTheCampaignItsKillCounterFlagGamesNeither) {
    const struct {
        int gameType;
        bool scores, campaignKills;
    } cases[] = {{kGameTypeSlayer, true, false}, {kGameTypeFlag, false, false}, {kGameTypeObjective, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gameType);
        // A new world for each mode, so no record made for the previous mode can be left over. The
        // assignment also destroys the old world.
        world = std::make_unique<World>(nullptr, MakeBotDirector());
        world->descriptor.gameType = c.gameType;
        ASSERT_TRUE(LoadText("Soldiers\ncnt: 2\nh\n0\t0\t(0,0,3)\t0\n1\t0\t(0,0,3)\t0\n"));
        EXPECT_EQ(world->scores != nullptr, c.scores);
        EXPECT_EQ(world->campaignKills != nullptr, c.campaignKills);
        world->CountKill(1, nullptr);
        world->CountDeath(0);
        EXPECT_EQ(world->GetScore(1), c.scores ? 1 : 0);
        std::vector<int> ranking;
        world->GetSideRanking(&ranking);
        ASSERT_EQ(ranking.size(), 2u);
        // With scores, side 1 leads by 1 to -1. Without them the ranking still lists both sides,
        // but in plain side order.
        EXPECT_EQ(ranking[0], c.scores ? 1 : 0);
    }
}

TEST_F(WorldTest, ChangeFlagsAreSetByKindAndFlushedTogether) {
    const int kinds[] = {kChangedSoldiers, kChangedVehicles, kChangedWeapons, kChangedObjects, kChangedGrenades};
    for (int kind : kinds) {
        world->MarkChanged(kind);
        EXPECT_TRUE(world->IsChanged(kind));
    }
    world->MarkChanged(3);  // not a kind
    world->MarkChanged(32);
    // One flush clears all kinds together; a mark set before it stays readable until then, and
    // Update flushes as part of the frame.
    world->FlushChanges();
    for (int kind : kinds) EXPECT_FALSE(world->IsChanged(kind)) << kind;
}

TEST_F(WorldTest, TheFrameStepByTimeAndMode) {
    g_Profiles = {Profile{}};
    const struct {
        bool running;
        int gameType;
        float clock, playTime, phase;
    } cases[] = {
        {true, kGameTypeSlayer, 3.0f, 0.1f, 0.002f},
        {false, kGameTypeSlayer, 0.0f, 0.1f, 0.0f},  // paused: play time still grows
        {true, kGameTypeObjective, 0.0f, 0.1f, 0.002f},
        {true, kGameTypeFlag, 3.0f, 0.1f, 0.002f},
    };
    // For a step of 0.1 s the game clock gains 3.0, thirty times real time, in Slayer and Flag
    // games and nothing in Objective ones. The phase gains 0.02 per second, so 0.002. Pausing
    // stops both.
    for (const auto& c : cases) {
        // The same world serves all cases, so everything the step adds to is set back first.
        world->gameClock = 0.0f;
        world->phase = 0.0f;
        g_Profiles[0].playTime = 0.0;
        world->descriptor.gameType = c.gameType;
        world->SetTimeRunning(c.running);
        world->Update(0.1f);
        EXPECT_NEAR(world->gameClock, c.clock, 1e-5f);
        EXPECT_NEAR(g_Profiles[0].playTime, c.playTime, 1e-6);
        EXPECT_NEAR(world->phase, c.phase, 1e-6f);
    }
    world->phase = 0.999f;
    world->SetTimeRunning(true);
    world->Update(0.1f);
    // 0.999 + 0.002 = 1.001, and the phase keeps only what lies above 1.
    EXPECT_NEAR(world->phase, 0.001f, 1e-5f);  // wraps
    g_Profiles.clear();
}

TEST_F(WorldTest, BodyPartsBurnSmokeAndFallOutOfTheWorld) {
    ModelNode* lying = AllocModelNode();
    ModelNode* falling = AllocModelNode();
    ASSERT_TRUE(lying && falling);
    // Hidden beforehand to show that adding the part makes its node visible again.
    lying->SetHidden(true);
    RigidBody state;
    state.position = Vector3{0, 0, 1};
    // The last argument is the burn time in seconds, and the pointer stays usable while the part
    // is in looseParts.
    LooseBodyPart* part = world->AddLooseBodyPart(lying, &state, nullptr, 0, 0.12f);
    EXPECT_FALSE(lying->IsHidden());
    state.position = Vector3{0, 0, -150};
    world->AddLooseBodyPart(falling, &state, nullptr, 1, 3.0f);
    ASSERT_EQ(world->looseParts.size(), 2u);
    world->Update(0.06f);  // a smoke tick
    EXPECT_EQ(world->looseParts.size(), 1u);  // the one below -100 is gone
    // 0.12 - 0.06 leaves 0.06, so the next step of 0.1 is longer than what remains and has to stop
    // at 0.
    EXPECT_NEAR(part->burnTime, 0.06f, 1e-5f);
    EXPECT_FALSE(world->particles.smokePuffs.empty());
    world->Update(0.1f);
    EXPECT_EQ(part->burnTime, 0.0f);  // clamped
    // Picked up, then dropped again: off and back on the ground list only.
    world->PickUpLooseBodyPart(part);
    EXPECT_TRUE(world->groundParts.empty());
    // A part being carried is still owned by looseParts; groundParts only tells which parts lie
    // free.
    EXPECT_EQ(world->looseParts.size(), 1u);
    world->DropLooseBodyPart(part, 2, 1.0f);
    EXPECT_EQ(world->groundParts.size(), 1u);
    EXPECT_EQ(part->soldierType, 2);
    world->Clear();
    EXPECT_TRUE(world->looseParts.empty());
}

TEST(WaterTest, PointsUnderTheQuadsAndTheirDepth) {
    // A square at z 0 and a turned one (45 degrees) at z 2 around (20, 0).
    WaterQuad square{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}};
    // Half the diagonal of a square with sides of 10, about 7.07, so the turned quad reaches from
    // x 12.93 to 27.07.
    const float h = 5.0f * std::sqrt(2.0f);
    WaterQuad turned{{{20 - h, 0, 2}, {20, -h, 2}, {20 + h, 0, 2}, {20, h, 2}}};
    const std::vector<WaterQuad*> quads = {&square, &turned};
    const struct {
        Vector3 p;
        bool under;
        float depth;
    } cases[] = {
        {{5, 5, -1}, true, 1.0f},    {{5, 5, 0}, false, 0},       {{5, 5, 1}, false, 0},
        {{10, 5, -1}, false, 0},     {{-0.1f, 5, -1}, false, 0},  {{20, 0, -3}, true, 5.0f},
        {{20 + h - 0.5f, 0, 0}, true, 2.0f}, {{20 + h - 0.5f, 3, 0}, false, 0}, {{14.5f, 0, 1}, true, 1.0f},
    };
    // The edges and the surface itself count as dry: (10, 5) lies on a side and z 0 on the water
    // level. In the turned quad a point is inside while |x - 20| + |y| is below 7.07. So 6.57 + 3
    // is outside, although it lies within the quad's bounding box, and 5.5 + 0 is inside, with
    // depth 2 - 1 = 1.
    for (const auto& c : cases) {
        float depth = -1.0f;
        EXPECT_EQ(IsPointInWater(quads, c.p, &depth), c.under) << c.p.x << "," << c.p.y << "," << c.p.z;
        // The depth is compared only for points under water.
        if (c.under) { EXPECT_NEAR(depth, c.depth, 1e-4f); }
    }
}

TEST_F(WorldTest, TheSceneGathersObjectsAndParts) {
    ASSERT_TRUE(LinkObjectModels());
    const Vector3 at{1, 1, 0};
    world->CreateGenericObject(kCrate, &at, 0.0f);
    world->AddLooseBodyPart(AllocModelNode(), nullptr, nullptr, 0, 0.0f);
    std::vector<CullModelEntry> models;
    world->GatherModels(CullModelList::Objects, models);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].model, &world->genericObjects[0]->model);
    world->GatherModels(CullModelList::Soldiers, models);
    // Gathering adds to the list and does not clear it: the world has no soldiers, so the crate's
    // entry is still the only one.
    EXPECT_EQ(models.size(), 1u);
    std::vector<CullScrap> scraps;
    world->GatherScraps(CullScrapList::Soldiers, scraps);
    EXPECT_EQ(scraps.size(), 1u);
    world->GatherScraps(CullScrapList::Objects, scraps);
    // The same holds for scraps, where a loose body part belongs to the soldiers' list and not to
    // the objects'.
    EXPECT_EQ(scraps.size(), 1u);
}

// The visibility thread walks the lists while the main thread changes them
// under the lock and steps the world (run under the thread sanitizer).
TEST_F(WorldTest, TheVisibilityThreadAndTheMainThreadShareTheLists) {
    ASSERT_TRUE(LinkObjectModels());
    VisibilityUpdater* visibility = world->GetVisibilityUpdater();
    // No level is loaded here, so the updater has to be switched on by hand.
    visibility->SetEnabled(true);
    const int before = visibility->GetRunCount();
    for (int i = 0; i < 40; ++i) {
        const Vector3 at{float(i), 0, 0};
        GenericObject* object = world->CreateGenericObject(kCrate, &at, 0.1f * i);
        world->Update(0.01f);
        // Every third object goes again, 14 of the 40, so the lists both grow and shrink while the
        // thread reads them.
        if (i % 3 == 0) world->RemoveGenericObject(object);
        // A short pause gives the other thread a chance to run between two changes.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits up to 200 * 5 ms, one second, for a run, so that a slow machine does not fail the
    // test.
    for (int wait = 0; wait < 200 && visibility->GetRunCount() == before; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(visibility->GetRunCount(), before);
    world.reset();  // the thread ends before the lists go
}

}  // namespace
