/*
 * Builds a world whose soldiers and barrels are placed by hand instead of read from a level, and
 * takes it apart again. m_soldiers owns each soldier, while the world's soldier list and side
 * lists hold raw pointers to it, so teardown empties those lists before the owners go. The score
 * record is lent to the world in the same way and taken back first. Collision bodies are brought
 * to the pose once, on placing; a soldier whose model is moved later needs SyncBody again.
 */
#include "hit_test_support.h"

#include "core/sys/threads.h"
#include "gfx/models/model.h"
#include "world/collision/body_part_launch.h"
#include "world/unit_type_tables.h"

void HitWorldTest::SetUp() {
    ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
    ASSERT_TRUE(LinkTreeData({"models/characters"}, {"models/characters/soldier.mbm"}));
    m_scores.kills.assign(4, 0);
    m_scores.deaths.assign(4, 0);
    m_scores.teamKills.assign(4, 0);
    world->scores = &m_scores;
}

void HitWorldTest::TearDown() {
    // gtest runs TearDown even after a fatal failure in SetUp, so the world may not exist here.
    if (world) {
        world->scores = nullptr;
        while (!world->looseParts.empty()) world->DeleteLooseBodyPart(world->looseParts.back());
        ScopedLock hold(world->lock);
        {
            ScopedLock hold(world->lock);
            world->soldiers.clear();
        }
        for (auto& side : world->sides) side.clear();
    }
    m_soldiers.clear();
    WorldTest::TearDown();
}

Soldier* HitWorldTest::AddTestSoldier(int side, const Vector3& position) {
    auto soldier = std::make_unique<Soldier>(world.get(), 0);
    // When this or the collision body fails, the soldier is freed on return; no list holds it yet.
    if (!soldier->model.Load("data\\models\\characters\\soldier.mbm", false, true, true)) {
        ADD_FAILURE() << "soldier model did not load";
        return nullptr;
    }
    if (!soldier->collision.Create(soldier->model, "soldier.mbm", nullptr)) {
        ADD_FAILURE() << "soldier collision body";
        return nullptr;
    }
    soldier->animation.SetModel(&soldier->model);
    soldier->side = side;
    soldier->health = 100.0f;
    for (float& limb : soldier->limbHealth) limb = 50.0f;
    soldier->vehicleMode = kOnFoot;
    soldier->motion.position = position;
    soldier->model.GetRootNode()->SetPosition(position, false);
    // Synced before the soldier is listed, so a thread walking the lists finds the body already in
    // place.
    SyncBody(soldier.get());
    while (world->GetSideCount() <= side) world->AddSide();
    {
        // The visibility thread walks the lists under the lock.
        ScopedLock hold(world->lock);
        {
            ScopedLock hold(world->lock);
            world->soldiers.push_back(soldier.get());
        }
        world->sides[side].push_back(soldier.get());
    }
    // Moving the owner does not move the soldier, so the pointers listed above stay valid, even
    // when this vector grows.
    m_soldiers.push_back(std::move(soldier));
    return m_soldiers.back().get();
}

GenericObject* HitWorldTest::AddObject(const Vector3& at, int kind) {
    GenericObject* object = world->CreateGenericObject("data\\models\\objects\\barrel.mbm", &at, 0.0f);
    if (!object) return nullptr;
    object->kind = kind;
    object->health = 1000.0f;
    // The visibility thread reads the object's sphere under the world lock,
    // as the world's own step moves it.
    ScopedLock hold(world->lock);
    object->UpdateTransform();
    object->collision.SyncWithNodes();
    object->collision.TransformRootBoxes();
    object->collision.TransformAllGeometry();
    return object;
}

void HitWorldTest::SyncBody(Soldier* soldier) {
    soldier->collision.SyncWithNodes();
    soldier->collision.UpdateBoundingSphere();
    soldier->collision.TransformRootBoxes();
    soldier->collision.TransformAllGeometry();
}

int HitWorldTest::CountBones(Soldier* soldier) {
    int count = 0;
    for (const char* name : kBodyPartNames)
        if (soldier->model.FindNode(name)) ++count;
    return count;
}
