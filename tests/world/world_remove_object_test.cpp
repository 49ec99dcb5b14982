// Taking a generic object out of a running world (the level editor deletes
// objects while the world runs): a soldier standing on it lets go of it
// and falls to the ground, and nothing reads the freed object. A tree area
// going takes no tree with it, so soldiers on trees keep their footing.
// The address sanitizer build catches a read of the freed object.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <list>

#include "core/debug/debug_states.h"
#include "physics/collision_body.h"
#include "scene/trees/tree.h"
#include "soldier_fixture.h"
#include "support/tree_data.h"
#include "world/game_camera.h"
#include "world/generic_object.h"
#include "world/player_body.h"
#include "world/player_intents.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class RemoveObjectTest : public SoldierTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        ASSERT_TRUE(LinkTreeData({"levels", "models/land", "models/objects", "models/trees"},
                                 {"models/land/greenvale.mbm", "models/objects/bunker.mbm"}));
        ASSERT_TRUE(world->LoadLevel("data\\levels\\land01.txt", LevelLoadMask::kAll)) << ProblemText();
        // Every pass every frame; the bots stand still, the player moves.
        world->collision.SetClock([] { return 0u; });
        DebugStateValue(DebugState::Ai) = false;
        soldier = world->GetLocalPlayer();
        ASSERT_NE(soldier, nullptr);
        g_GameCamera.SetWorld(world.get());
    }
    void TearDown() override {
        g_GameCamera.SetWorld(nullptr);
        SoldierTest::TearDown();
    }
    // One frame of the game with the player's controls.
    void Frame(const ControlFrame& controls) {
        std::unique_ptr<PlayerBody> body = MakePlayerBody(soldier);
        g_GameCamera.ControlStep(*body, controls, kFrame);
        world->Update(kFrame);
    }

    float Ground(const Vector3& p) {
        float z = -1e9f;
        world->terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr);
        return z;
    }

    Soldier* soldier = nullptr;
};

TEST_F(RemoveObjectTest, ASoldierOnARemovedObjectLetsGoAndFalls) {
    GenericObject* bunker = nullptr;
    for (GenericObject* object : world->genericObjects)
        if (object->modelPath.find("bunker") != std::string::npos) bunker = object;
    ASSERT_NE(bunker, nullptr);
    Sphere body;
    {
        ScopedLock hold(world->lock);
        bunker->collision.SyncWithNodes();
        bunker->collision.UpdateBoundingSphere();
        body = bunker->collision.GetSphere();
    }

    // Dropped onto the roof, he stands on the bunker.
    {
        ScopedLock hold(world->lock);
        const Vector3 above{body.centre.x, body.centre.y, body.centre.z + body.radius + 1.0f};
        soldier->SetPosition(&above);
        soldier->motion.velocity = Vector3{0.0f, 0.0f, 0.0f};
    }
    for (int i = 0; i < 120 && soldier->supportObject != bunker; ++i) Frame(ControlFrame{});
    ASSERT_EQ(soldier->supportObject, bunker) << "he never landed on the bunker";
    ASSERT_TRUE(soldier->motion.onObject);
    const float roof = soldier->motion.position.z;
    ASSERT_GT(roof, Ground(soldier->motion.position) + 1.0f);

    world->RemoveGenericObject(bunker);
    EXPECT_EQ(std::count(world->genericObjects.begin(), world->genericObjects.end(), bunker), 0);
    EXPECT_EQ(soldier->supportObject, nullptr);
    EXPECT_FALSE(soldier->motion.onObject);

    // The world runs on and he walks ahead: he drops to the ground where
    // the bunker stood.
    ControlFrame ahead;
    ahead.down[kControlAhead] = true;
    for (int i = 0; i < 120; ++i) Frame(ahead);
    EXPECT_LT(soldier->motion.position.z, roof - 1.0f);
    EXPECT_NEAR(soldier->motion.position.z, Ground(soldier->motion.position), 0.3f);
    EXPECT_TRUE(soldier->IsAlive());
}

TEST_F(RemoveObjectTest, TreesOutliveTheirTreeArea) {
    ASSERT_FALSE(world->treeAreas.empty());
    ASSERT_FALSE(world->trees.empty());
    const std::list<Tree*> trees = world->trees;
    soldier->supportTree = trees.front();
    soldier->motion.onTree = 1;
    while (!world->treeAreas.empty()) world->RemoveTreeArea(world->treeAreas.back());
    EXPECT_EQ(world->trees, trees);
    EXPECT_EQ(soldier->supportTree, trees.front());
    for (int i = 0; i < 10; ++i) world->Update(kFrame);
    EXPECT_TRUE(soldier->IsAlive());
}

}  // namespace
