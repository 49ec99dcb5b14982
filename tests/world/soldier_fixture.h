#pragma once
// A world with the generated soldier model and animations, and
// helpers that make a soldier and step its frame.
#include "world/soldier.h"
#include "world_fixture.h"

class SoldierTest : public WorldTest {
protected:
    // With the debug console, so the debug states read as the game sets
    // them (without one every state reads on).
    void SetUp() override;
    void TearDown() override;

    // A type-0 soldier of side 0 at the position, facing +x.
    Soldier* Add(Vector3 position = Vector3{0.0f, 0.0f, 0.0f}, int type = 0, int side = 0);
    // Think and update, as the world steps a soldier.
    static void Step(Soldier* soldier, float dt);
};
