#pragma once
// A world with real soldiers for the hit and blast tests: the generated
// soldier model with its collision body, placed upright at a position.
#include <memory>
#include <vector>

#include "world/generic_object.h"
#include "world/soldier.h"
#include "world_fixture.h"

class HitWorldTest : public WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A living soldier of type 0 on a side, standing at position, listed in
    // the world's soldiers. Null (with a failure) when the model is missing.
    Soldier* AddTestSoldier(int side, const Vector3& position);
    // A barrel of the kind (1 and 2 can be destroyed) with 1000 health,
    // its collision body placed. Needs LinkObjectModels().
    GenericObject* AddObject(const Vector3& at, int kind);
    // Brings the soldier's collision body to its model's pose.
    static void SyncBody(Soldier* soldier);
    // Named bones the soldier's model still has.
    static int CountBones(Soldier* soldier);

    std::vector<std::unique_ptr<Soldier>> m_soldiers;
    ScoreRecord m_scores;  // four sides of kills, deaths and team kills
};
