// A soldier's body: the bone and limb tables, set-up by type, harm through
// TakeDamage, death, regeneration and the part pickup rule.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/soldier_bot.h"
#include "audio/voice_banks.h"
#include "core/debug/debug_states.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "soldier_fixture.h"
#include "world/local_player.h"
#include "world/unit_type_tables.h"

namespace {

// The table is checked in both directions, name to index and index to name, so neither lookup can
// drift from the other. Hip has an empty parent because it is the root. A limb of -1 marks a bone
// without limb health, and limb numbers are not bone numbers: LLowerArm is bone 6 but limb 4.
TEST(SoldierBones, NamesIndicesAndParentsMatch) {
    const struct {
        int index;
        const char* name;
        const char* parent;
        int limb;
    } bones[] = {
        {0, "Head", "Chest", 0},          {1, "Chest", "Hip", -1},           {2, "Hip", "", -1},
        {3, "RUpperArm", "Chest", 1},     {4, "RLowerArm", "RUpperArm", 2}, {5, "LUpperArm", "Chest", 3},
        {6, "LLowerArm", "LUpperArm", 4}, {7, "RUpperLeg", "Hip", -1},       {8, "RLowerLeg", "RUpperLeg", -1},
        {9, "LUpperLeg", "Hip", -1},      {10, "LLowerLeg", "LUpperLeg", -1},
    };
    for (const auto& b : bones) {
        EXPECT_EQ(BoneIndexFromName(b.name), b.index) << b.name;
        EXPECT_STREQ(BoneNameFromIndex(b.index), b.name);
        EXPECT_STREQ(BoneParentName(b.index), b.parent) << b.name;
        EXPECT_EQ(GetLimbIndex(b.name), b.limb) << b.name;
    }
    // Unknown names are the head for flashes and no limb at all.
    for (const char* other : {"", "All", "head", "Root", "RUpperArmX"}) {
        EXPECT_EQ(BoneIndexFromName(other), 0) << other;
        EXPECT_EQ(GetLimbIndex(other), -1) << other;
    }
    // Indices outside 0 to 10 fall back to the head as well; 11 is the first one past the last
    // bone.
    for (int index : {-1, 11, 1000}) EXPECT_STREQ(BoneNameFromIndex(index), "Head") << index;
}

TEST(SoldierBones, TypeColours) {
    const struct {
        int type;
        Vector3 colour;
    } cases[] = {{0, {1, 1, 0.1f}}, {1, {1, 0.1f, 0.1f}}, {2, {1, 0.5f, 0.1f}},
                 {3, {1, 1, 1}},    {4, {0.1f, 0.1f, 1}}, {-1, {1, 1, 1}}};
    for (const auto& c : cases) {
        // Each expected colour has three non-zero parts, so a call that left this black vector
        // untouched would fail.
        Vector3 out{0, 0, 0};
        GetSoldierTypeColour(&out, c.type);
        EXPECT_FLOAT_EQ(out.x, c.colour.x) << c.type;
        EXPECT_FLOAT_EQ(out.y, c.colour.y) << c.type;
        EXPECT_FLOAT_EQ(out.z, c.colour.z) << c.type;
    }
}

// The soldier is constructed directly instead of through Add, so he shows the state before set-up:
// no health, no weapon, no control, but already a unit aim vector that later code can use without
// dividing by zero.
TEST_F(SoldierTest, ANewSoldierIsNotSetUp) {
    Soldier soldier(world.get(), 2);
    EXPECT_EQ(soldier.type, 2);
    EXPECT_EQ(soldier.vehicleMode, kNotSetUp);
    EXPECT_FALSE(soldier.controllable);
    EXPECT_EQ(soldier.health, 0.0f);
    EXPECT_NEAR(Vector3Length(soldier.wantedAimDirection), 1.0f, 1e-6f);
    EXPECT_LT(soldier.wantedAimDirection.x, 0.0f);
    EXPECT_EQ(soldier.motion.gravityFactor, 2.0f);
    EXPECT_EQ(soldier.GetCurrentWeapon(), nullptr);
}

// Type 3 and side 2 differ from the defaults of Add, so a set-up that ignored its arguments would
// show.
TEST_F(SoldierTest, SetUpTakesTheTypesValues) {
    Soldier* soldier = Add(Vector3{1, 2, 3}, 3, 2);
    ASSERT_NE(soldier, nullptr);
    const SoldierType* type = SoldierTypeTable::Get(3);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(soldier->health, type->health);
    for (int i = 0; i < kLimbCountForSoldier; ++i) EXPECT_EQ(soldier->limbHealth[i], kLimbHealth[i]);
    EXPECT_EQ(soldier->side, 2);
    EXPECT_EQ(soldier->vehicleMode, kOnFoot);
    EXPECT_TRUE(soldier->controllable);
    EXPECT_EQ(soldier->action, kActionIdle);
    EXPECT_FLOAT_EQ(soldier->ai->aimError, kBotAimError);
    // Sides count from 0, so a lone soldier on side 2 makes three sides.
    EXPECT_EQ(world->GetSideCount(), 3);
    // The size is asserted, not just expected, because front() on an empty container is undefined.
    ASSERT_EQ(world->GetSideSoldiers(2)->size(), 1u);
    EXPECT_EQ(world->GetSideSoldiers(2)->front(), soldier);
    EXPECT_NE(soldier->model.FindNode("LLowerLeg"), nullptr);
    EXPECT_NE(soldier->collision.root, nullptr);
    EXPECT_GT(soldier->collision.sphereRadius, 0.5f);
}

// Harm from a table: the body part, the amount, then the health, the limb
// touched and the bone that flashes.
TEST_F(SoldierTest, TakeDamageLowersHealthLimbsAndFlashes) {
    const struct {
        const char* part;
        float amount;
        float health;
        int limb;  // -1: no limb changes
        float limbHealth;
        int flash;  // -1: no bone flashes
    } cases[] = {
        {"RLowerArm", 30, 70, 2, 0, 4},    // 25 - 30 stops at 0
        {"Head", 20, 80, 0, 30, 0},        //
        {"LUpperArm", 10, 90, 3, 40, 5},   //
        {"Chest", 15, 85, -1, 0, 1},       // a bone without limb health
        {"Elbow", 5, 95, -1, 0, 0},        // an unknown name flashes the head
        {"All", 40, 60, -1, 0, -1},        // the whole body: no flash
        {"RLowerArm", 0, 100, -1, 0, -1},  // nothing at all
        {"Head", -5, 100, -1, 0, -1},      // negative harm heals nothing
    };
    // Each row gets a fresh soldier, so harm does not add up between rows. In the first row health
    // falls by the full 30, from 100 to 70, although the forearm had only 25 to lose.
    for (const auto& c : cases) {
        Soldier* soldier = Add();
        Attack attack;
        attack.position = Vector3{1, 0, 1};
        attack.amount = c.amount;
        attack.bodyPart = c.part;
        soldier->TakeDamage(attack);
        SCOPED_TRACE(std::string(c.part) + " " + std::to_string(c.amount));
        EXPECT_FLOAT_EQ(soldier->health, c.health);
        // The limbs that were not hit are compared with their starting values, so harm that
        // spilled over to a neighbour would be caught.
        for (int i = 0; i < kLimbCountForSoldier; ++i)
            EXPECT_FLOAT_EQ(soldier->limbHealth[i], i == c.limb ? c.limbHealth : kLimbHealth[i]) << i;
        for (int b = 0; b < kSoldierBoneCount; ++b) EXPECT_EQ(soldier->hitFlash[b], b == c.flash ? 1.0f : 0.0f) << b;
        // Harm of zero or less must not start the regeneration delay either.
        const bool harmed = c.amount > 0;
        EXPECT_EQ(soldier->regenerationDelay, harmed ? kRegenerationDelay : 0.0f);
        EXPECT_FALSE(soldier->regenerating);
    }
}

TEST_F(SoldierTest, DeathStopsAtZeroAndHappensOnce) {
    Soldier* soldier = Add();
    Attack attack;
    attack.amount = 250;
    soldier->TakeDamage(attack);
    EXPECT_EQ(soldier->health, 0.0f);
    EXPECT_FALSE(soldier->IsAlive());
    EXPECT_TRUE(soldier->weapons.empty());
    EXPECT_TRUE(soldier->grenades.empty());
    // The second blow names a part because a living soldier would flash there; harm of 10 to the
    // head would otherwise set hitFlash[0] to 1.
    attack.amount = 10;
    attack.bodyPart = "Head";
    soldier->TakeDamage(attack);
    EXPECT_EQ(soldier->health, 0.0f);
    EXPECT_EQ(soldier->hitFlash[0], 0.0f);  // the dead do not flash
    EXPECT_EQ(world->FindDeadSoldier(), soldier);
}

// The voice hooks hear each death once: a soldier of side 0 as an ally,
// any other with the place where he fell; a wound or a blow to the dead is
// no death.
TEST_F(SoldierTest, TheVoiceHooksHearEveryDeathOnce) {
    // The heard deaths are kept outside the test's own world, so the count has to start from zero
    // here.
    ResetVoiceDeathsHeard();
    Soldier* ally = Add(Vector3{0.0f, 0.0f, 0.0f}, 0, 0);
    Soldier* enemy = Add(Vector3{30.0f, 0.0f, 0.0f}, 0, 1);
    Soldier* third = Add(Vector3{60.0f, 5.0f, 0.0f}, 0, 2);
    world->Update(0.02f);
    // The place is read after the world's step and nothing steps the world again before the fatal
    // blow, so it can be compared exactly with what the hook reports.
    const Vector3 fell = enemy->motion.position;
    Attack wound;
    wound.amount = 10.0f;
    ally->TakeDamage(wound);
    enemy->TakeDamage(wound);
    EXPECT_EQ(0, GetVoiceDeathsHeard().allies + GetVoiceDeathsHeard().enemies);

    // The blast reaches 4 units around the ally while the others stand 30 and 60 away, so he alone
    // dies. It also covers a death that comes through the collision code and not through a direct
    // TakeDamage.
    Sphere blast{ally->collision.sphereCentre, 4.0f};
    world->collision.Explode(&blast, 5000.0f, nullptr);
    ASSERT_FALSE(ally->IsAlive());
    EXPECT_EQ(1, GetVoiceDeathsHeard().allies);
    EXPECT_EQ(0, GetVoiceDeathsHeard().enemies);
    ally->TakeDamage(wound);

    Attack fatal;
    fatal.amount = 1000.0f;
    enemy->TakeDamage(fatal);
    EXPECT_EQ(1, GetVoiceDeathsHeard().enemies);
    EXPECT_EQ(fell.x, GetVoiceDeathsHeard().lastEnemyPosition.x);
    EXPECT_EQ(fell.y, GetVoiceDeathsHeard().lastEnemyPosition.y);
    // The third soldier shows that side 2 counts as an enemy too. The repeated blow to the enemy
    // at x = 30 comes last on purpose: had it been heard, the last position would no longer be 60.
    third->TakeDamage(fatal);
    enemy->TakeDamage(fatal);
    EXPECT_EQ(1, GetVoiceDeathsHeard().allies) << "the dead die once";
    EXPECT_EQ(2, GetVoiceDeathsHeard().enemies);
    EXPECT_EQ(60.0f, GetVoiceDeathsHeard().lastEnemyPosition.x);
}

TEST_F(SoldierTest, UnkillablePlayerLosesNothing) {
    Soldier* soldier = Add();
    world->SetLocalPlayer(soldier);
    DebugStateValue(DebugState::Unkillable) = true;
    Attack attack;
    attack.amount = 500;
    soldier->TakeDamage(attack);
    // The state is global, so it is switched off before the checks. The same attack then kills,
    // which shows that the state alone had kept him alive.
    DebugStateValue(DebugState::Unkillable) = false;
    EXPECT_EQ(soldier->health, 100.0f);
    soldier->TakeDamage(attack);
    EXPECT_EQ(soldier->health, 0.0f);
    world->SetLocalPlayer(nullptr);
}

TEST_F(SoldierTest, HealthRegrowsFiveSecondsAfterTheLastHarm) {
    Soldier* soldier = Add();
    Attack attack;
    attack.amount = 80;
    attack.bodyPart = "RLowerArm";
    soldier->TakeDamage(attack);
    // The delay runs down in steps; nothing regrows meanwhile.
    for (int i = 0; i < 49; ++i) soldier->UpdateHealthAndFlashes(0.1f);
    EXPECT_FLOAT_EQ(soldier->health, 20.0f);
    EXPECT_FALSE(soldier->regenerating);
    // The 49 steps used 4.9 of the 5 seconds, so 0.2 more carries the delay past its end. This
    // call only sets the flag; health waits for the next one.
    soldier->UpdateHealthAndFlashes(0.2f);  // below 0: the flag is set
    EXPECT_TRUE(soldier->regenerating);
    EXPECT_FLOAT_EQ(soldier->health, 20.0f);
    // Health regrows by 50 a second: 20 + 0.5 x 50 = 45, then 95, then 120 cut to 100. The forearm
    // climbs from 0 to its full 25 within the first step and stays there.
    const struct {
        float dt;
        float health;
        float forearm;
        bool regenerating;
    } steps[] = {{0.5f, 45, 25, true}, {1.0f, 95, 25, true}, {0.5f, 100, 25, false}, {1.0f, 100, 25, false}};
    for (const auto& s : steps) {
        soldier->UpdateHealthAndFlashes(s.dt);
        EXPECT_FLOAT_EQ(soldier->health, s.health);
        EXPECT_FLOAT_EQ(soldier->limbHealth[2], s.forearm);
    }
}

TEST_F(SoldierTest, NoRegrowthWithoutAHead) {
    Soldier* soldier = Add();
    Attack attack;
    attack.amount = 50;
    soldier->TakeDamage(attack);
    ModelNode* head = soldier->model.FindNode("Head");
    ModelNode* chest = soldier->model.FindNode("Chest");
    ASSERT_NE(head, nullptr);
    head->Detach(false);
    // Ten seconds are twice the delay, so the flag does get set; the missing head holds back only
    // the growth itself.
    for (int i = 0; i < 100; ++i) soldier->UpdateHealthAndFlashes(0.1f);
    EXPECT_TRUE(soldier->regenerating);
    EXPECT_FLOAT_EQ(soldier->health, 50.0f);
    head->AttachTo(chest, true, false, false);
    // The flag is still set, so growth resumes at once with no second delay: 50 + 0.1 x 50 = 55.
    soldier->UpdateHealthAndFlashes(0.1f);
    EXPECT_FLOAT_EQ(soldier->health, 55.0f);
}

TEST_F(SoldierTest, FlashesFadeWithTime) {
    Soldier* soldier = Add();
    Attack attack;
    // A flash starts at 1 however small the harm, then fades by 1 a second: 0.25 s leaves 0.75,
    // and 2 s more stops at 0 instead of going negative.
    attack.amount = 1;
    attack.bodyPart = "LLowerLeg";
    soldier->TakeDamage(attack);
    soldier->UpdateHealthAndFlashes(0.0f);  // no time, no fading
    EXPECT_FLOAT_EQ(soldier->hitFlash[10], 1.0f);
    soldier->UpdateHealthAndFlashes(0.25f);
    EXPECT_FLOAT_EQ(soldier->hitFlash[10], 0.75f);
    soldier->UpdateHealthAndFlashes(2.0f);
    EXPECT_FLOAT_EQ(soldier->hitFlash[10], 0.0f);
}

// Which parts a soldier takes, by what its skeleton is missing.
TEST_F(SoldierTest, BodyPartPickupDependsOnTheSkeleton) {
    // CanPickUpBodyPart answers 0 for refused, 1 for attached at once and 2 for kept as a spare.
    // The nodes are looked up while the skeleton is whole, because a detached node can no longer
    // be found through the model.
    Soldier* soldier = Add();
    ModelNode* upper = soldier->model.FindNode("RUpperArm");
    ModelNode* chest = soldier->model.FindNode("Chest");
    ModelNode* lower = soldier->model.FindNode("RLowerArm");
    ASSERT_TRUE(upper && chest && lower);
    // Whole: everything can only be a spare.
    for (const char* part : {"Head", "RUpperArm", "RLowerArm", "Hip", "LLowerLeg"})
        EXPECT_EQ(soldier->CanPickUpBodyPart(part), 2) << part;
    // The forearm alone missing: it goes straight back on.
    lower->Detach(false);
    EXPECT_EQ(soldier->CanPickUpBodyPart("RLowerArm"), 1);
    // The whole right arm missing: the upper arm goes on, the forearm is a spare.
    upper->Detach(false);
    EXPECT_EQ(soldier->CanPickUpBodyPart("RUpperArm"), 1);
    EXPECT_EQ(soldier->CanPickUpBodyPart("RLowerArm"), 2);
    LooseBodyPart spare;
    // A filled slot refuses a second spare of the same bone. The slot points at a local, so it
    // must be emptied before the test ends.
    soldier->spareParts[kBoneRLowerArm] = &spare;
    EXPECT_EQ(soldier->CanPickUpBodyPart("RLowerArm"), 0);
    soldier->spareParts[kBoneRLowerArm] = nullptr;
    // Driving: nothing.
    soldier->vehicleMode = kDriving;
    // On foot this part gave 1 a moment ago, so driving alone makes the difference.
    EXPECT_EQ(soldier->CanPickUpBodyPart("RUpperArm"), 0);
    soldier->vehicleMode = kOnFoot;
    // The arm goes back from the chest outwards, so the model is whole again before the fixture
    // tears the world down.
    upper->AttachTo(chest, true, false, false);
    lower->AttachTo(upper, true, false, false);
}

TEST_F(SoldierTest, AFullSetOfSparesNeedsAllElevenSlots) {
    Soldier* soldier = Add();
    LooseBodyPart parts[kSoldierBoneCount];
    for (int i = 0; i < kSoldierBoneCount; ++i) {
        // Checked before each slot is filled, so every count from 0 to 10 is seen to be
        // incomplete.
        EXPECT_FALSE(soldier->HasFullBodyPartSet()) << i;
        soldier->spareParts[i] = &parts[i];
    }
    EXPECT_TRUE(soldier->HasFullBodyPartSet());
    // The reference to the pointer clears the real slots; the soldier outlives the local parts
    // they point to.
    for (LooseBodyPart*& part : soldier->spareParts) part = nullptr;
}

TEST_F(SoldierTest, BodyPartHealthIsTheLimbsOr99) {
    Soldier* soldier = Add();
    // A value that differs from the starting one shows that the current limb health is returned,
    // not the table's. Head still has its untouched 50, while a bone without limb health and an
    // unknown name both give 99.
    soldier->limbHealth[4] = 12.5f;
    EXPECT_FLOAT_EQ(soldier->GetBodyPartHealth("LLowerArm"), 12.5f);
    EXPECT_FLOAT_EQ(soldier->GetBodyPartHealth("Head"), 50.0f);
    EXPECT_FLOAT_EQ(soldier->GetBodyPartHealth("Chest"), 99.0f);
    EXPECT_FLOAT_EQ(soldier->GetBodyPartHealth("nothing"), 99.0f);
}

}  // namespace
