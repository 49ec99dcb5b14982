// Limbs coming off and soldiers coming apart into loose body parts.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <thread>

#include "core/math/matrix.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "hit_test_support.h"
#include "world/collision/body_part_hits.h"
#include "world/collision/body_part_launch.h"
#include "physics/collision_body.h"
#include "core/sys/threads.h"

namespace {

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class BodyPartHits : public HitWorldTest {};

TEST_F(BodyPartHits, UpperArmComesOffWithItsForearmAsTwoParts) {
    Soldier* s = AddTestSoldier(0, Vector3{10, 20, 0});
    ASSERT_NE(s, nullptr);
    const Matrix4 forearm = s->model.FindNode("RLowerArm")->GetWorldMatrix();
    const CollisionPart* forearmPart = s->collision.FindPartByNodeName("RLowerArm");
    ASSERT_TRUE(forearmPart && forearmPart->model);
    Vector3 forearmCentre;
    Matrix4TransformPoint(&forearmCentre, forearm, forearmPart->model->sphereCentre);
    const Vector3 velocity{1, 2, 3};

    EXPECT_EQ(DetachBodyPart("RUpperArm", velocity, s), 1);

    ASSERT_EQ(world->looseParts.size(), 2u);
    EXPECT_EQ(world->groundParts.size(), 2u);
    // The child comes off first, as a part of its own.
    EXPECT_EQ(world->looseParts[0]->node->name, "RLowerArm");
    EXPECT_EQ(world->looseParts[1]->node->name, "RUpperArm");
    for (LooseBodyPart* part : world->looseParts) {
        EXPECT_EQ(part->node->parent, nullptr);
        EXPECT_TRUE(part->node->children.empty()) << part->node->name;
        ASSERT_NE(part->collision, nullptr);
        EXPECT_EQ(static_cast<CollisionPart*>(part->collision)->node, part->node);
        EXPECT_EQ(static_cast<CollisionPart*>(part->collision)->parent, nullptr);
        EXPECT_FLOAT_EQ(part->body.mass, 10.0f);
        EXPECT_FLOAT_EQ(part->body.restitution, 0.2f);
        EXPECT_FLOAT_EQ(part->burnTime, 3.0f);
        EXPECT_FLOAT_EQ(part->body.velocity.z, 3.0f);
        EXPECT_EQ(part->soldierType, 0);
    }
    // It keeps its place in the world; its free body stands at the centre
    // of its collision sphere, as the item pass places it.
    const Vector3 at = world->looseParts[0]->body.position;
    EXPECT_NEAR(at.x, forearmCentre.x, 1e-4f);
    EXPECT_NEAR(at.y, forearmCentre.y, 1e-4f);
    EXPECT_NEAR(at.z, forearmCentre.z, 1e-4f);
    const Matrix4& kept = world->looseParts[0]->node->GetWorldMatrix();
    EXPECT_NEAR(kept.m[3], forearm.m[3], 1e-4f);
    EXPECT_NEAR(kept.m[7], forearm.m[7], 1e-4f);
    EXPECT_NEAR(kept.m[11], forearm.m[11], 1e-4f);

    // The soldier has neither bone nor collision part left for them.
    EXPECT_EQ(s->model.FindNode("RUpperArm"), nullptr);
    EXPECT_EQ(s->model.FindNode("RLowerArm"), nullptr);
    EXPECT_EQ(s->collision.FindPartByNodeName("RUpperArm"), nullptr);
    EXPECT_EQ(s->collision.FindPartByNodeName("RLowerArm"), nullptr);
    EXPECT_EQ(CountBones(s), 9);
}

TEST_F(BodyPartHits, NamesThatAreNotThereDetachNothing) {
    Soldier* s = AddTestSoldier(0, Vector3{0, 0, 0});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(DetachBodyPart("Tail", Vector3{0, 0, 0}, s), 0);
    // The root belongs to the soldier: it never comes off.
    EXPECT_EQ(DetachBodyPart(s->model.GetRootNode()->name, Vector3{0, 0, 0}, s), 0);
    EXPECT_TRUE(world->looseParts.empty());
    EXPECT_EQ(DetachBodyPart("Head", Vector3{0, 0, 0}, s), 1);
    EXPECT_EQ(DetachBodyPart("Head", Vector3{0, 0, 0}, s), 0);
    EXPECT_EQ(world->looseParts.size(), 1u);
    EXPECT_NE(s->model.GetRootNode(), nullptr);
}

TEST_F(BodyPartHits, WholeBodyComesApartOnceIntoElevenParts) {
    Soldier* s = AddTestSoldier(0, Vector3{0, 0, 0});
    ASSERT_NE(s, nullptr);
    s->motion.walkDirection = Vector3{2, 0, 0};
    DetachAllBodyParts(s);
    ASSERT_EQ(world->looseParts.size(), 11u);
    std::set<std::string> names;
    for (LooseBodyPart* part : world->looseParts) {
        names.insert(part->node->name);
        // Blasts, falls and vehicles throw the pieces with the soldier's own velocity.
        EXPECT_FLOAT_EQ(part->body.velocity.x, 2.0f);
        EXPECT_FLOAT_EQ(part->body.velocity.z, 0.0f);
    }
    EXPECT_EQ(names.size(), 11u);
    EXPECT_EQ(CountBones(s), 0);
    EXPECT_TRUE(s->collision.root->children.empty());

    DetachAllBodyParts(s);
    EXPECT_EQ(world->looseParts.size(), 11u);
}

// Each scattering death throws every piece upward at speed 4, away from
// the reference point its cause names.
TEST_F(BodyPartHits, ScatterDirectionsTable) {
    struct Case {
        const char* what;
        int mode;               // 0 from the body, 1 from a hit, 2 radial
        Vector3 reference;      // the point pieces fly away from, relative to the soldier
    };
    const Case cases[] = {
        {"flame: from the body centre", 0, Vector3{0, 0, 0}},
        {"bullet: from a hit on the left", 1, Vector3{0, 3, 1}},
        {"melee: from the position", 2, Vector3{0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 base{static_cast<float>(c.mode) * 20.0f, 0, 0};
        Soldier* s = AddTestSoldier(0, base);
        ASSERT_NE(s, nullptr);
        const size_t before = world->looseParts.size();
        const Vector3 hit{base.x + c.reference.x, base.y + c.reference.y, base.z + c.reference.z};
        Vector3 from = hit;
        if (c.mode == 0) {
            from = s->collision.sphereCentre;
            ScatterBodyPartsFromBody(s);
        } else if (c.mode == 1) {
            ScatterBodyPartsFromHit(s, Vector3{0, 0, 0}, hit);
        } else {
            ScatterBodyPartsRadial(s);
        }
        ASSERT_EQ(world->looseParts.size(), before + 11);
        for (size_t i = before; i < world->looseParts.size(); ++i) {
            const LooseBodyPart* part = world->looseParts[i];
            EXPECT_NEAR(Length(part->body.velocity), 4.0f, 1e-4f);
            EXPECT_GT(part->body.velocity.z, 0.0f);
            const float awayX = part->body.position.x - from.x, awayY = part->body.position.y - from.y;
            EXPECT_GE(awayX * part->body.velocity.x + awayY * part->body.velocity.y, -1e-4f) << part->node->name;
        }
    }
}

TEST_F(BodyPartHits, HitOnADeadSoldierScattersByMode) {
    struct Case {
        int mode;
        float expectedVz;  // the soldier's own velocity has z 0; scatters throw upward
    };
    const Case cases[] = {{kBodyPartHitBullet, 1}, {kBodyPartHitMelee, 1}, {kBodyPartHitOther, 0}};
    float x = 0;
    for (const Case& c : cases) {
        Soldier* s = AddTestSoldier(0, Vector3{x += 10, 0, 0});
        ASSERT_NE(s, nullptr);
        s->health = 0.0f;
        const Vector3 direction{1, 0, 0}, point{x, 0, 1};
        const size_t before = world->looseParts.size();
        HandleBodyPartHit(s, "Chest", c.mode, &direction, &point);
        ASSERT_EQ(world->looseParts.size(), before + 11) << c.mode;
        EXPECT_EQ(world->looseParts.back()->body.velocity.z > 0.0f, c.expectedVz > 0.0f) << c.mode;
    }
}

TEST_F(BodyPartHits, HitsOnALivingSoldierWithHealthyPartsChangeNothing) {
    Soldier* s = AddTestSoldier(0, Vector3{0, 0, 0});
    ASSERT_NE(s, nullptr);
    const Vector3 direction{1, 0, 0}, point{0, 0, 1};
    HandleBodyPartHit(s, nullptr, kBodyPartHitBullet, &direction, &point);
    HandleBodyPartHit(s, "Chest", kBodyPartHitBullet, &direction, &point);  // no limb health: never comes off
    EXPECT_TRUE(world->looseParts.empty());
    EXPECT_EQ(CountBones(s), 11);
}

}  // namespace

namespace {

// Every collision part hangs on a node of the model, and every named bone
// of the model has its part: a tree seen half-changed breaks one of them.
bool BodyMatchesModel(Soldier* s) {
    std::list<ModelNode*> nodes;
    s->model.GetRootNode()->CollectDescendants(nodes);
    for (ModelNode* node : nodes) {
        CollisionPart* part = s->collision.FindPartByNodeName(node->name);
        if (!part || part->node != node) return false;
    }
    int parts = 0;
    std::function<void(CollisionPart*)> count = [&](CollisionPart* p) {
        ++parts;
        for (CollisionPart* child : p->children) count(child);
    };
    count(s->collision.root);
    return parts == static_cast<int>(nodes.size()) + 1;
}

// The visibility thread syncs soldiers' bodies under the world lock; a
// soldier coming apart on the main thread must never show it a tree in
// between.
TEST_F(BodyPartHits, ComingApartIsNeverSeenHalfDoneUnderTheWorldLock) {
    Soldier* s = AddTestSoldier(0, Vector3{0, 0, 0});
    ASSERT_NE(s, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> looks{0}, broken{0};
    std::thread watcher([&] {
        while (!done.load()) {
            ScopedLock hold(world->lock);
            s->collision.SyncWithNodes();
            if (!BodyMatchesModel(s)) broken.fetch_add(1);
            looks.fetch_add(1);
        }
    });
    while (looks.load() < 3) std::this_thread::yield();
    for (const char* name : {"LLowerArm", "Head", "RUpperArm"}) {
        DetachBodyPart(name, Vector3{0, 0, 0}, s);
        std::this_thread::yield();
    }
    DetachAllBodyParts(s);
    const int before = looks.load();
    while (looks.load() < before + 3) std::this_thread::yield();
    done = true;
    watcher.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(CountBones(s), 0);
    EXPECT_EQ(world->looseParts.size(), 11u);
}

}  // namespace
