#pragma once
// The sample battlefield (land02) as the level load builds it, with the
// game's own unit tables, models and trees, stepped through the world's own
// update. The bots' brains rest, so that only the walks a test gives them
// move anyone.
#include <vector>

#include "core/math/primitives.h"
#include "soldier_fixture.h"

class GenericObject;
class Tree;
class Vehicle;

class BattlefieldTest : public SoldierTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Frames(int n);
    float Ground(const Vector3& p);
    // On the ground at the point, standing still, on nothing else.
    void StandAt(Soldier* s, Vector3 p);
    // Faces and walks along the direction (the zero vector stops him).
    static void Walk(Soldier* s, const Vector3& direction);
    // Every soldier but keep stands far away, out of every walk.
    void ClearTheField(Soldier* keep);
    // From start toward target for the frames (of the given length): where
    // the soldier's body sphere was after each frame.
    std::vector<Vector3> WalkToward(Soldier* s, const Vector3& start, const Vector3& target, int frames,
                                    float frame = 1.0f / 60.0f);
    // A tree with gentle, open ground for `reach` units west and east of
    // it: no other tree, object or vehicle near the line, no water.
    Tree* FindOpenTree(float reach);

    Soldier* player = nullptr;
    Soldier* bot = nullptr;
    Vehicle* jeep = nullptr;
};

// Horizontal unit direction from a to b.
Vector3 FlatToward(const Vector3& a, const Vector3& b);
float FlatDistance(const Vector3& a, const Vector3& b);
// How far the point lies outside the box (0 inside).
float DistanceOutside(const OrientedBox& box, const Vector3& p);
// How deep inside the box the point lies (0 outside).
float DepthInside(const OrientedBox& box, const Vector3& p);

// How a walk met a box, the soldier's body sphere centre taken at its own
// height but not above the box's middle (his chest is above a crate's top).
struct Meeting {
    float nearest = 1e9f;  // came this close from outside
    float deepest = 0.0f;  // went this far in
};
Meeting Meet(const OrientedBox& box, const std::vector<Vector3>& points);
// Whether a walk along the direction came out beyond a trunk's axis without
// having gone round it (a long step can jump the thin box whole): the
// trunk's box holds a soldier's centre 1.5 from the axis at its sides.
bool WentThroughTrunk(const OrientedBox& trunk, const std::vector<Vector3>& points, const Vector3& direction);
// The world box of the body's first solid part where its node is now (a
// failure for a body without one).
OrientedBox CurrentFirstBox(CollisionBody& body);
