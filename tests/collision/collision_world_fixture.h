#pragma once
// A world on the null renderer with a terrain made in code, for the
// collision passes and queries; objects are boxes built in code.
#include <memory>

#include "physics/physics_test_support.h"
#include "scene/terrain_fixture.h"
#include "world/world.h"

class GenericObject;

class CollisionWorldTest : public CollisionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // 32 x 32 quads over [-64, 64]^2 of the given height.
    void MakeTerrain(HeightFunction height);
    // A box object of the world at centre (its body position) with the
    // given half-lengths, placed as the level load places objects.
    GenericObject* AddBoxObject(const Vector3& centre, const Vector3& half, int kind = 0);

    std::unique_ptr<World> world;
};

inline float Ramp(float x, float) { return 0.5f * x; }
