// What a soldier takes of the body parts he touches in one step: an arm he
// lost comes back whole (the forearm first taken as a spare goes back on
// with the upper arm), and the pieces he touches besides are the ones he
// takes, never a piece lying out of his reach.
#include <gtest/gtest.h>

#include <vector>

#include "flat_ground_fixture.h"
#include "gfx/models/model_node.h"
#include "world/collision/body_part_hits.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

using SoldierTouchPartsTest = SoldierOnFlatGroundTest;

TEST_F(SoldierTouchPartsTest, AnArmComesBackWholeAndOnlyThePiecesTouchedAreTaken) {
    Soldier* soldier = Add(Vector3{0.0f, 0.0f, 0.0f}, 0, 0);
    Soldier* other = Add(Vector3{20.0f, 0.0f, 0.0f}, 0, 1);
    world->Update(kFrame);

    // In one frame his right arm is shot off and the other soldier is torn
    // apart, so every piece may be taken from the same moment on.
    Attack shot;
    shot.position = soldier->motion.position;
    shot.amount = 60.0f;
    shot.bodyPart = "RUpperArm";
    soldier->TakeDamage(shot);
    ASSERT_TRUE(soldier->IsAlive());
    const Vector3 direction{1.0f, 0.0f, 0.0f};
    HandleBodyPartHit(soldier, "RUpperArm", kBodyPartHitBullet, &direction, &shot.position);
    Attack blast;
    blast.position = other->motion.position;
    blast.amount = 1000.0f;
    other->TakeDamage(blast);
    HandleBodyPartHit(other, nullptr, kBodyPartHitOther, nullptr, nullptr);

    // Forearm, upper arm, then the other soldier's pieces: the first of them
    // lands at the soldier's feet, the rest lie 20 units away.
    ASSERT_EQ(2u + kSoldierBoneCount, world->groundParts.size());
    ASSERT_EQ("RLowerArm", world->groundParts[0]->node->name);
    ASSERT_EQ("RUpperArm", world->groundParts[1]->node->name);
    LooseBodyPart* near = world->groundParts[2];
    const std::vector<LooseBodyPart*> far(world->groundParts.begin() + 3, world->groundParts.end());
    near->body.position = Vector3{0.3f, 0.0f, 0.5f};
    ASSERT_EQ(2, soldier->CanPickUpBodyPart(near->node->name)) << "a spare for him";

    for (int i = 0; i < 200 && soldier->model.FindNode("RUpperArm") == nullptr; ++i) world->Update(kFrame);
    ASSERT_NE(nullptr, soldier->model.FindNode("RUpperArm")) << "he never took his arm";

    EXPECT_NE(nullptr, soldier->model.FindNode("RLowerArm")) << "the forearm goes back on with it";
    EXPECT_EQ(near, soldier->spareParts[BoneIndexFromName(near->node->name)]) << "the piece at his feet";
    EXPECT_FALSE(OnGround(near));
    for (LooseBodyPart* part : far) EXPECT_TRUE(OnGround(part)) << "the " << part->node->name << " lies 20 units away";
    int spares = 0;
    for (LooseBodyPart* part : soldier->spareParts) spares += part ? 1 : 0;
    EXPECT_EQ(1, spares);
}

}  // namespace
