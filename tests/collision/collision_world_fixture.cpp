/*
 * Starts the null renderer before it builds the world and destroys the world before it stops the
 * renderer; the two helpers fill that world with terrain and boxes, so they work only between
 * SetUp and TearDown.
 */
#include "collision/collision_world_fixture.h"

#include <string>

#include "ai/bot_director.h"
#include "support/null_renderer_fixture.h"
#include "world/generic_object.h"

void CollisionWorldTest::SetUp() {
    CollisionTest::SetUp();
    ASSERT_TRUE(StartNullRenderer());
    world = std::make_unique<World>(nullptr, MakeBotDirector());
}

void CollisionWorldTest::TearDown() {
    world.reset();
    StopNullRenderer();
    CollisionTest::TearDown();
}

void CollisionWorldTest::MakeTerrain(HeightFunction height) {
    MakeHeightFieldTerrain(world->terrain, -64.0f, -64.0f, 128.0f, 32, 4, height, 0.375f);
}

GenericObject* CollisionWorldTest::AddBoxObject(const Vector3& centre, const Vector3& half, int kind) {
    // The counter runs on across the tests of one process, so no two boxes share a mesh or
    // collision name: the first gets box1Mesh and box1.mbm.
    static int made = 0;
    const std::string name = "box" + std::to_string(++made);
    auto* object = new GenericObject(world.get());
    object->model = MakeModel("Root", MakeMesh(name + "Mesh", BoxShape(Vector3{0, 0, 0}, half)), 0.5f);
    EXPECT_TRUE(object->collision.Create(object->model, name + ".mbm", nullptr));
    object->kind = kind;
    // Placed as the level load places its objects: nothing else brings the
    // parts to where the object stands.
    object->SetPosition(&centre);
    object->SetYaw(0.0f);
    world->AddGenericObject(object);
    return object;
}
