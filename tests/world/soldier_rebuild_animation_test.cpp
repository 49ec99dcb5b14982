// Soldiers who come back, rebuilt from body parts or respawned by the world,
// run with every limb: the node pool hands the freed nodes' addresses to
// the new model, and what the old body's animation left out must not keep
// the new bones still. A soldier who lost an arm in play keeps no bone of
// the arm once it lies in the world, where it is freed when it is used up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "flat_ground_fixture.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "world/animation_registry.h"
#include "world/collision/body_part_hits.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

class SoldierComesBackTest : public SoldierOnFlatGroundTest {
protected:
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) world->Update(kFrame);
    }

    // The collector steps onto each lying part in turn, as long as he has
    // room for it, and stands there until he has taken it.
    void Collect(Soldier* collector, const std::vector<LooseBodyPart*>& parts) {
        for (LooseBodyPart* part : parts) {
            if (!OnGround(part) || collector->CanPickUpBodyPart(part->node->name) == 0) continue;
            for (int i = 0; i < 200 && OnGround(part); ++i) {
                const Vector3 at{part->body.position.x, part->body.position.y, 0.0f};
                collector->SetPosition(&at);
                world->Update(kFrame);
            }
            ASSERT_FALSE(OnGround(part)) << "the " << part->node->name << " was never taken";
        }
    }

    // A full set of spares becomes a soldier three seconds later.
    void WaitForTheBuild(Soldier* collector) {
        ASSERT_TRUE(collector->HasFullBodyPartSet());
        for (int i = 0; i < 200 && collector->HasFullBodyPartSet(); ++i) world->Update(kFrame);
        ASSERT_FALSE(collector->HasFullBodyPartSet()) << "no soldier was built";
    }

    // Every bone the animation player keeps is a node of the soldier's own
    // model, and every bone the run moves moves on his body while he runs.
    void ExpectRunsWithEveryLimb(Soldier* soldier, const char* who) {
        SCOPED_TRACE(who);
        ASSERT_GT(soldier->health, 0.0f);
        std::list<ModelNode*> tree;
        soldier->model.GetRootNode()->CollectDescendants(tree);
        const std::set<const ModelNode*> own(tree.begin(), tree.end());
        for (const BoneState& bone : soldier->animation.GetBones())
            EXPECT_TRUE(own.count(bone.node)) << "a bone that is not his: " << bone.node;

        const Vector3 ahead = soldier->motion.heading;
        soldier->SetMoveVelocity(&ahead);
        ASSERT_TRUE(soldier->animation.IsPlaying("run_f"));
        AnimationData* run = nullptr;
        ASSERT_TRUE(AnimationRegistry::FindLoaded("run_f", &run));
        // The pose of each bone the run moves, frame by frame over a stride.
        struct Watched {
            ModelNode* node;
            Matrix3 first;
            float largest = 0.0f;
        };
        std::vector<Watched> watched;
        for (const AnimationTrack& track : run->tracks) {
            const bool varies = std::any_of(track.keys.begin(), track.keys.end(), [&](const AnimationKey& k) {
                const Quaternion& a = k.rotation;
                const Quaternion& b = track.keys.front().rotation;
                return std::fabs(a.w - b.w) + std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) > 0.01f;
            });
            ModelNode* node = soldier->model.FindNode(track.bone);
            if (varies && node) watched.push_back(Watched{node, Matrix3{}});
        }
        ASSERT_GE(watched.size(), 7u) << "the hip, chest, legs and the arms he has";
        Run(0.2f);  // past the cross-fade into the run
        for (Watched& w : watched) w.first = w.node->rotation;
        for (float t = 0.0f; t < run->length; t += kFrame) {
            world->Update(kFrame);
            for (Watched& w : watched)
                for (int i = 0; i < 9; ++i) w.largest = std::max(w.largest, std::fabs(w.node->rotation.m[i] - w.first.m[i]));
        }
        for (const Watched& w : watched) EXPECT_GT(w.largest, 0.01f) << "the " << w.node->name << " never moves";
        const Vector3 stop{0.0f, 0.0f, 0.0f};
        soldier->SetMoveVelocity(&stop);
    }
};

void KillApart(Soldier* soldier) {
    Attack blow;
    blow.position = soldier->motion.position;
    blow.amount = 1000.0f;
    soldier->TakeDamage(blow);
    ASSERT_FALSE(soldier->IsAlive());
    HandleBodyPartHit(soldier, nullptr, kBodyPartHitOther, nullptr, nullptr);
}

// Shot in the right upper arm until it comes off; he lives on.
void ShootArmOff(Soldier* soldier) {
    Attack shot;
    shot.position = soldier->motion.position;
    shot.amount = 60.0f;
    shot.bodyPart = "RUpperArm";
    soldier->TakeDamage(shot);
    ASSERT_TRUE(soldier->IsAlive());
    const Vector3 direction{1.0f, 0.0f, 0.0f};
    HandleBodyPartHit(soldier, "RUpperArm", kBodyPartHitBullet, &direction, &shot.position);
    ASSERT_EQ(nullptr, soldier->model.FindNode("RUpperArm"));
}

// One soldier loses his arm and lives on; another is torn apart. The
// collector takes the arm first, then the pieces of the dead, and his full
// set makes the dead soldier anew, which frees the pieces' nodes (the arm's
// among them) for the new model.
TEST_F(SoldierComesBackTest, ARebuiltSoldierRunsWithEveryLimbAndTheMaimedKeepNoLostBone) {
    Soldier* collector = Add(Vector3{0.0f, 0.0f, 0.0f}, 0, 0);
    Soldier* maimed = Add(Vector3{6.0f, 6.0f, 0.0f}, 0, 1);
    Soldier* dead = Add(Vector3{-6.0f, -6.0f, 0.0f}, 0, 1);
    Run(0.5f);

    ASSERT_NO_FATAL_FAILURE(ShootArmOff(maimed));
    const std::vector<LooseBodyPart*> arm = world->groundParts;
    ASSERT_EQ(2u, arm.size());
    // He gets away from his arm before he could take it up again.
    const Vector3 away{40.0f, 40.0f, 0.0f};
    maimed->SetPosition(&away);
    ASSERT_NO_FATAL_FAILURE(KillApart(dead));
    const std::vector<LooseBodyPart*> pieces(world->groundParts.begin() + 2, world->groundParts.end());
    ASSERT_EQ(static_cast<size_t>(kSoldierBoneCount), pieces.size());
    Run(kLoosePartPickupDelay + 0.5f);

    ASSERT_NO_FATAL_FAILURE(Collect(collector, arm));
    ASSERT_NO_FATAL_FAILURE(Collect(collector, pieces));
    ASSERT_NO_FATAL_FAILURE(WaitForTheBuild(collector));
    ASSERT_TRUE(dead->IsAlive()) << "the dead soldier is the one built";
    EXPECT_EQ(collector->side, dead->side);

    ExpectRunsWithEveryLimb(dead, "the rebuilt soldier");
    ExpectRunsWithEveryLimb(maimed, "the soldier without his arm");
}

// Two dead: the collector's set makes the first anew, and the second, whose
// pieces that set was, is respawned by the world on the freed nodes.
TEST_F(SoldierComesBackTest, ARespawnedSoldierRunsWithEveryLimb) {
    Soldier* collector = Add(Vector3{0.0f, 0.0f, 0.0f}, 0, 0);
    Soldier* first = Add(Vector3{-6.0f, 6.0f, 0.0f}, 0, 1);
    Soldier* second = Add(Vector3{6.0f, -6.0f, 0.0f}, 0, 1);
    Run(0.5f);

    Attack blow;
    blow.position = first->motion.position;
    blow.amount = 1000.0f;
    first->TakeDamage(blow);
    ASSERT_FALSE(first->IsAlive());
    ASSERT_NO_FATAL_FAILURE(KillApart(second));
    const std::vector<LooseBodyPart*> pieces = world->groundParts;
    ASSERT_EQ(static_cast<size_t>(kSoldierBoneCount), pieces.size());
    Run(kLoosePartPickupDelay + 0.5f);
    ASSERT_NO_FATAL_FAILURE(Collect(collector, pieces));
    ASSERT_NO_FATAL_FAILURE(WaitForTheBuild(collector));
    ASSERT_TRUE(first->IsAlive()) << "the first dead is built";
    ASSERT_FALSE(second->IsAlive());

    const Vector3 at{10.0f, 10.0f, 0.0f};
    ASSERT_TRUE(world->RespawnSoldier(&at, 1, 0));
    ASSERT_TRUE(second->IsAlive()) << "the world brings back the other";
    Run(0.2f);

    ExpectRunsWithEveryLimb(second, "the respawned soldier");
    ExpectRunsWithEveryLimb(first, "the rebuilt soldier");
}

}  // namespace
