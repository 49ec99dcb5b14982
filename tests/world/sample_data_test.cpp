// The game's own data: the five tables of data\stats and the generated
// soldier animations, which must match the generated soldier skeleton and
// the way the soldier code reads its bones (limbs along -y, the hip's -x
// forward, the head turning about its y axis, the weapon along the right
// forearm's -y).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "core/math/matrix.h"
#include "core/settings/settings.h"
#include "gfx/models/model.h"
#include "gfx/rich_text.h"
#include "support/source_tree.h"
#include "world/animation_player.h"
#include "world/animation_registry.h"
#include "world/unit_type_tables.h"
#include "world_test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks the shipped data by loading it through the game's own tables, Model and AnimationPlayer,
// then measuring what comes out. The table and model tests first link or copy the data folders
// into place, since the paths they load are relative, and then read the global type arrays that
// the table loads fill. The soldier tests share a fixture that holds one loaded soldier and a
// player bound to it. They pose it with PlayOnly and read joints through Origin, directions
// through Axis and points on a limb through Point. Complaints collected while loading are checked
// as well as return values, so a load that succeeds with a bad value still fails.
const char* const kAnimations[] = {"idle", "run_f", "run_b", "strafe_l", "strafe_r", "fire", "melee", "throw_g", "driver"};

using SampleDataTest = WorldDataTest;

TEST_F(SampleDataTest, UnitTablesLoadCleanlyWithEveryTypeTheGameUses) {
    ASSERT_TRUE(LinkTreeData({"stats", "models", "ui"}));
    ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
    ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
    // Checked once after all five loads, so a complaint from any table shows up here even though
    // each Load returned true.
    EXPECT_TRUE(Problems().empty()) << "every path exists, every value in range:\n" << ProblemText();
    EXPECT_EQ(SoldierTypeTable::Count(), 5);
    // Weapons and projectiles are looked up by kind number, so their tables need exactly one row
    // per kind; the other counts are plain totals that must change with the data files.
    EXPECT_EQ(WeaponTypeTable::Count(), kWeaponKindCount);
    EXPECT_EQ(GrenadeTypeTable::Count(), 1);
    EXPECT_EQ(VehicleTypeTable::Count(), 1);
    EXPECT_EQ(ProjectileTypeTable::Count(), kProjectileKindCount);
    EXPECT_EQ(SoldierTypeTable::Get(3)->name, "Swordsman");
    // The rich text's %u shows the type names.
    std::string name;
    ASSERT_TRUE(RichTextSoldierTypeName(1, &name));
    EXPECT_EQ(name, "Rocketeer");
    // Type numbers start at 0, so five soldiers fill 0 to 4 and 5 is the first number without a
    // name.
    EXPECT_FALSE(RichTextSoldierTypeName(5, &name));
    // The kinds that fire use ammunition, the flag cannot fire.
    for (int kind : {kWeaponMachineGun, kWeaponRocketLauncher, kWeaponFlameThrower, kWeaponGrenadeLauncher})
        EXPECT_GT(WeaponTypeTable::Get(kind)->clipSize, 0) << kind;
    EXPECT_EQ(WeaponTypeTable::Get(kWeaponFlag)->totalAmmo, 0);
    EXPECT_EQ(ProjectileTypeTable::GetIconPath(kProjectileHandGrenade), "data\\ui\\gren.png");
    EXPECT_EQ(VehicleTypeTable::Get(0)->seatNames.size(), 1u);
    // Bullets fly straight; shells and grenades fall.
    EXPECT_EQ(ProjectileTypeTable::Get(kProjectileBullet)->gravityFactor, 0.0f);
    EXPECT_GT(ProjectileTypeTable::Get(kProjectileShell)->gravityFactor, 0.0f);
    EXPECT_GT(ProjectileTypeTable::Get(kProjectileRocket)->acceleration, 0.0f);
}

// The objects the levels place (the level editor's list) and the boulders
// the scatter places: named here, so that one the build failed to make is
// missed, not left out.
const char* const kObjectModels[] = {"crate", "barrel", "sandbags", "bunker", "flag_base",
                                     "boulder0", "boulder1", "boulder2"};

// With normal maps on, every textured part below a model's root takes the
// "_norm" companion of its texture; a part left without one would be
// bump-lit by whatever normal map an earlier draw left on the stage (a
// soldier's cloth on the held weapon). Every model the game loads that way
// (the unit tables' and the level objects') has them.
std::vector<std::string> ModelsLoadedWithNormalMaps() {
    // The paths come from the global type arrays, so the five tables must be loaded before this is
    // called; otherwise only the object models are returned.
    std::vector<std::string> paths;
    // Skips types without a model and paths already listed, so a model shared by several types is
    // loaded and reported once, in the order first met.
    const auto add = [&paths](const std::string& path) {
        if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    };
    for (const SoldierType& t : g_SoldierTypes) add(t.model);
    for (const WeaponType& t : g_WeaponTypes) add(t.model);
    for (const GrenadeType& t : g_GrenadeTypes) add(t.model);
    for (const VehicleType& t : g_VehicleTypes) add(t.model);
    for (const ProjectileType& t : g_ProjectileTypes) add(t.model);
    for (const char* name : kObjectModels) add(std::string("data\\models\\objects\\") + name + ".mbm");
    std::error_code ec;
    // The error code keeps a missing folder from throwing when it is opened: the loop then runs
    // zero times and the fixed names above still fail to load. The path is rebuilt with
    // backslashes so that crate.mbm found here gives the same string as "crate" in the list, and
    // add drops it as a duplicate.
    for (const fs::directory_entry& e : fs::directory_iterator("data/models/objects", ec))
        if (e.path().extension() == ".mbm") add("data\\models\\objects\\" + e.path().filename().string());
    return paths;
}

// The colour textures of parts below the node that got no normal map.
void CollectPartsWithoutNormalMaps(const ModelNode* node, std::vector<std::string>* out) {
    // Starts at the children, so the mesh of the node passed in is not examined. Names are
    // appended depth first, and a part without a colour texture is passed over because it needs no
    // companion.
    for (const ModelNode* child : node->children) {
        for (const MeshPart& part : child->mesh.shared->parts)
            if (!part.colour.IsEmpty() && part.second.IsEmpty()) out->push_back(part.colour.GetName());
        CollectPartsWithoutNormalMaps(child, out);
    }
}

TEST_F(SampleDataTest, EveryModelDrawnWithBumpShadersHasItsNormalMaps) {
    ASSERT_TRUE(CopyTreeData({"stats", "models", "ui"}));
    ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
    ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
    // Holds the setting at 2 for the rest of the test. The member initializer of saved runs before
    // the constructor body, so it keeps the old value, and the destructor puts that back even when
    // an assertion returns early.
    struct QualityTwo {
        int saved = g_Settings.shaderQuality;
        QualityTwo() { g_Settings.shaderQuality = 2; }
        ~QualityTwo() { g_Settings.shaderQuality = saved; }
    } quality;
    const std::vector<std::string> paths = ModelsLoadedWithNormalMaps();
    // Guards against passing with little to check: the fixed object names give only 8 paths, so
    // the tables and the folder must supply at least 8 more.
    EXPECT_GT(paths.size(), 15u);
    for (const std::string& path : paths) {
        Model model;
        // Records a failure and goes on rather than asserting, so one absent model does not hide
        // the state of those after it.
        if (!model.Load(path, true, false, true) || !model.GetRootNode()) {
            ADD_FAILURE() << path << " was not made by the build or does not load";
            continue;
        }
        std::vector<std::string> bare;
        CollectPartsWithoutNormalMaps(model.GetRootNode(), &bare);
        // The message is built only when the expectation fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(bare.empty()) << path << ": no normal map for " << bare.front();
    }
}

// Fixture for tests that pose the soldier. The player is given the address of m_soldier; members
// are destroyed in reverse order, so the player goes before the model it points to.
class SoldierAnimationTest : public WorldDataTest {
protected:
    void SetUp() override {
        WorldDataTest::SetUp();
        // The data must be in place before the animation list and the model are read. A failed
        // assertion here makes the framework skip the test body, so the tests can rely on a loaded
        // soldier; TearDown still runs.
        ASSERT_TRUE(LinkTreeData({"animations", "models/characters"}));
        ASSERT_TRUE(AnimationRegistry::LoadList());
        ASSERT_TRUE(m_soldier.Load("data\\models\\characters\\soldier.mbm", false, false, true));
        m_player.SetModel(&m_soldier);
    }
    void TearDown() override {
        m_soldier.ReleaseData();
        WorldDataTest::TearDown();
    }
    // The bone name must exist in the skeleton, here and in the two helpers below, because the
    // found node is used without a check.
    Vector3 Origin(const char* bone) {
        Vector3 p;
        return *Matrix4GetTranslation(m_soldier.FindNode(bone)->GetWorldMatrix(), &p);
    }
    // A bone's local axis in the soldier's frame (x forward, y right, z up).
    Vector3 Axis(const char* bone, Vector3 local) {
        // Only the rotation part of the world matrix is applied, so the bone's place has no effect
        // and a unit axis gives a direction that can be compared through Dot.
        Matrix3 r;
        Matrix3FromMatrix4(&r, m_soldier.FindNode(bone)->GetWorldMatrix());
        Vector3 out;
        return *Matrix3TransformVector(&out, r, local);
    }
    // Uses the whole matrix, so the result is a place: {0, -0.45, 0} on a lower leg is the point
    // 0.45 down the shin from the knee.
    Vector3 Point(const char* bone, Vector3 local) {
        Vector3 out;
        return *Matrix4TransformPoint(&out, m_soldier.FindNode(bone)->GetWorldMatrix(), local);
    }
    // Poses the soldier with one animation alone. The zero-length update sets the starting pose,
    // and a positive time then advances from there. A failed assertion leaves only this helper, so
    // the calling test carries on with its measurements.
    void PlayOnly(const char* name, float at) {
        m_player.StopAll();
        ASSERT_TRUE(m_player.Play(name, 0, 1.0f, 3, 1.0f, 0.0f)) << name;
        m_player.Update(0.0f);
        if (at > 0) m_player.Update(at);
    }
    Model m_soldier;
    AnimationPlayer m_player;
};

TEST_F(SoldierAnimationTest, EveryAnimationLoadsCleanlyOnTheSkeleton) {
    for (const char* name : kAnimations) {
        SCOPED_TRACE(name);
        // Loaded explicitly because FindLoaded, as its use here shows, is asked only for
        // animations already in the registry.
        ASSERT_TRUE(AnimationRegistry::Load(name));
        AnimationData* a = nullptr;
        ASSERT_TRUE(AnimationRegistry::FindLoaded(name, &a));
        EXPECT_EQ(a->name, name);
        EXPECT_GT(a->length, 0.0f);
        EXPECT_GT(a->playTime, 0.0f);
        EXPECT_FALSE(a->tracks.empty());
        for (const AnimationTrack& t : a->tracks) {
            const ModelNode* node = m_soldier.FindNode(t.bone);
            ASSERT_NE(node, nullptr) << t.bone;
            ASSERT_FALSE(t.keys.empty());
            for (size_t k = 0; k < t.keys.size(); ++k) {
                const AnimationKey& key = t.keys[k];
                // Every key repeats the bone's offset from its parent (the hip may bob).
                EXPECT_NEAR(key.position.x, node->restPosition.x, 1e-4f) << t.bone;
                EXPECT_NEAR(key.position.y, node->restPosition.y, 1e-4f) << t.bone;
                EXPECT_NEAR(key.position.z, node->restPosition.z, t.bone == "Hip" ? 0.06f : 1e-4f) << t.bone;
                // Times must rise strictly, so two keys cannot share a time, and the first key
                // must lie after 0 rather than at it. The condition also keeps k - 1 from being
                // evaluated for the first key.
                EXPECT_GT(key.time, k == 0 ? 0.0f : t.keys[k - 1].time) << t.bone << " key " << k;
                // Neighbours on one side of the sphere, the loop's closing pair too.
                const Quaternion& q = key.rotation;
                // The index wraps so that the last key is paired with the first: with 4 keys, k =
                // 3 compares with key 0. A quaternion and its negative are the same rotation, but
                // blending between opposite signs would swing the long way round, so each
                // neighbouring pair must have a positive dot product.
                const Quaternion& n = t.keys[(k + 1) % t.keys.size()].rotation;
                EXPECT_GT(q.w * n.w + q.x * n.x + q.y * n.y + q.z * n.z, 0.0f) << t.bone << " key " << k;
            }
        }
    }
    EXPECT_TRUE(Problems().empty()) << ProblemText();
}

// For unit vectors this is the cosine of the angle between them, which gives the thresholds their
// meaning: above 0.99 is within about 8 degrees, 0.97 about 14 and 0.9 about 26.
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST_F(SoldierAnimationTest, RestPoseFollowsTheBoneConventions) {
    // Nothing has been played yet, so what is measured is the pose the player leaves without any
    // animation.
    m_player.Update(0.0f);
    EXPECT_GT(Dot(Axis("Hip", {-1, 0, 0}), {1, 0, 0}), 0.99f) << "the hip's -x faces forward";
    EXPECT_GT(Dot(Axis("Head", {0, 1, 0}), {0, 0, 1}), 0.99f) << "the head turns about its y axis, which is up";
    EXPECT_GT(Dot(Axis("Head", {0, 0, 1}), {0, 1, 0}), 0.99f) << "and nods about z";
    EXPECT_GT(Dot(Axis("Hip", {0, 0, 1}), {0, 1, 0}), 0.99f);
    for (const char* leg : {"RUpperLeg", "RLowerLeg", "LUpperLeg", "LLowerLeg"})
        EXPECT_GT(Dot(Axis(leg, {0, -1, 0}), {0, 0, -1}), 0.99f) << leg << " hangs along -y";
    EXPECT_GT(Origin("RUpperArm").y, 0.2f) << "the right arm is on the soldier's right (+y)";
    EXPECT_LT(Origin("LUpperArm").y, -0.2f);
    // The weapon the right hand holds points ahead.
    EXPECT_GT(Dot(Axis("RLowerArm", {0, -1, 0}), {1, 0, 0}), 0.9f);
    const Vector3 foot = Point("RLowerLeg", {0, -0.45f, 0});
    EXPECT_NEAR(foot.z, 0.05f, 0.02f) << "feet on the ground";
}

TEST_F(SoldierAnimationTest, FirePointsTheRightForearmAlongTheHeading) {
    PlayOnly("fire", 0.1f);
    EXPECT_GT(Dot(Axis("RLowerArm", {0, -1, 0}), {1, 0, 0}), 0.99f);
    // A point 0.4 from the elbow along the forearm, the line on which the weapon is held.
    const Vector3 weapon = Point("RLowerArm", {0, -0.4f, 0});
    EXPECT_GT(weapon.x, 0.4f) << "held in front";
    EXPECT_GT(weapon.z, 1.1f) << "at chest height";
    EXPECT_LT(weapon.z, 1.5f);
}

TEST_F(SoldierAnimationTest, RunningMovesTheFeetAlongTheGroundAndKeepsTheHipForward) {
    // Only the spread of the foot along the axis is measured, not its sense, so running backwards
    // uses the same axis as running forwards.
    struct Case {
        const char* name;
        Vector3 along;  // where the feet swing
    };
    for (const Case& c : {Case{"run_f", {1, 0, 0}}, Case{"run_b", {1, 0, 0}}, Case{"strafe_r", {0, 1, 0}},
                          Case{"strafe_l", {0, 1, 0}}, Case{"idle", {1, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        PlayOnly(c.name, 0.0f);
        // The starting values lie far outside the foot's reach, so the first sample replaces all
        // four.
        float lowest = 10, highest = -10, nearest = 10, farthest = -10;
        // Sixty steps of 1/60 follow one second of the animation from its start, sampling the
        // right foot alone.
        for (int f = 0; f < 60; ++f) {
            m_player.Update(1.0f / 60.0f);
            const Vector3 foot = Point("RLowerLeg", {0, -0.45f, 0});
            lowest = std::min(lowest, foot.z);
            highest = std::max(highest, foot.z);
            nearest = std::min(nearest, Dot(foot, c.along));
            farthest = std::max(farthest, Dot(foot, c.along));
            EXPECT_GT(Dot(Axis("Hip", {-1, 0, 0}), {1, 0, 0}), 0.97f) << "the hip keeps facing ahead";
        }
        EXPECT_GT(lowest, -0.08f) << "feet stay above the ground";
        EXPECT_LT(lowest, 0.12f) << "and come down onto it";
        // Wrapped in a string so that the text is compared; comparing the two pointers would not
        // do that.
        if (std::string(c.name) != "idle") {
            EXPECT_GT(farthest - nearest, 0.2f) << "a stride";
            EXPECT_GT(highest - lowest, 0.05f) << "the foot lifts";
        } else {
            EXPECT_LT(farthest - nearest, 0.05f) << "standing";
        }
    }
}

TEST_F(SoldierAnimationTest, ThrowAndMeleeUseTheLeftArm) {
    // The length is needed before playing, to work out the moment to pose at, so the animation is
    // loaded first.
    ASSERT_TRUE(AnimationRegistry::Load("throw_g"));
    float length = 0;
    ASSERT_TRUE(AnimationRegistry::GetAnimationLength("throw_g", &length));
    // The grenade leaves the left hand at 0.4 of the length.
    PlayOnly("throw_g", 0.4f * length);
    const Vector3 hand = Point("LLowerArm", {0, -0.4f, 0});
    EXPECT_GT(hand.z, Origin("Head").z) << "the hand passes over the head";
    PlayOnly("melee", 0.0f);
    float reach = -10;
    // Covers 48/60 = 0.8 seconds and keeps the furthest forward position, so the test does not
    // depend on the exact moment the blow peaks.
    for (int f = 0; f < 48; ++f) {
        m_player.Update(1.0f / 60.0f);
        reach = std::max(reach, Point("LLowerArm", {0, -0.28f, 0}).x);
    }
    EXPECT_GT(reach, 0.5f) << "the left fist sweeps through the space ahead";
}

TEST_F(SoldierAnimationTest, DriverSitsWithThighsForward) {
    PlayOnly("driver", 0.5f);
    // Thigh level and shin upright: the two directions together require a knee bent by about a
    // right angle.
    EXPECT_GT(Dot(Axis("RUpperLeg", {0, -1, 0}), {1, 0, 0}), 0.9f);
    EXPECT_GT(Dot(Axis("RLowerLeg", {0, -1, 0}), {0, 0, -1}), 0.9f);
    EXPECT_GT(Point("RLowerArm", {0, -0.28f, 0}).x, 0.35f) << "hands ahead on the wheel";
}

}  // namespace

namespace {

TEST_F(SampleDataTest, EveryModelTheTablesNameLoads) {
    ASSERT_TRUE(LinkTreeData({"stats", "models", "ui"}));
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
    ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
    // Unlike the list for the normal map test, this one keeps repeated and empty paths, so a type
    // whose model is unnamed is put to Load as well.
    std::vector<std::string> paths;
    for (const WeaponType& w : g_WeaponTypes) paths.push_back(w.model);
    for (const GrenadeType& g : g_GrenadeTypes) paths.push_back(g.model);
    for (const ProjectileType& p : g_ProjectileTypes) paths.push_back(p.model);
    for (const std::string& path : paths) {
        Model m;
        EXPECT_TRUE(m.Load(path, true, false, true)) << path;
        m.ReleaseData();
    }
    Model jeep;
    ASSERT_TRUE(jeep.Load(VehicleTypeTable::Get(0)->model, true, false, true));
    // Stops the test here if the root has no children, since front() on the next line needs one.
    ASSERT_FALSE(jeep.GetRootNode()->children.empty());
    EXPECT_EQ(jeep.GetRootNode()->children.front()->name, "Body") << "the hull comes first";
    for (const char* node : {"Driver", "FLWheel", "FRWheel", "BLWheel", "BRWheel"})
        EXPECT_NE(jeep.FindNode(node), nullptr) << node;
    // The wheels' centres stand their radius above the ground under the
    // centre of mass (1.0 up); the front axle ahead.
    Vector3 front, back;
    // One wheel from each axle is enough, because only the x distance between them is the
    // wheelbase; the two being on opposite sides does not matter.
    Matrix4GetTranslation(jeep.FindNode("FLWheel")->GetWorldMatrix(), &front);
    Matrix4GetTranslation(jeep.FindNode("BRWheel")->GetWorldMatrix(), &back);
    // With the centre of mass 1.0 above the ground, -0.45 puts the wheel's centre 0.55 up, which
    // is therefore its radius.
    EXPECT_NEAR(front.z, -0.45f, 1e-4f);
    EXPECT_GT(front.x, 0.0f);
    EXPECT_LT(back.x, 0.0f);
    EXPECT_NEAR(front.x - back.x, 3.35f, 1e-3f) << "the wheelbase";
    jeep.ReleaseData();
}

TEST_F(SoldierAnimationTest, TheDriverSitsInTheJeep) {
    // The fixture has linked only the animations and the characters, so the vehicle models are
    // added here.
    ASSERT_TRUE(LinkTreeData({"models/vehicles"}));
    Model jeep;
    ASSERT_TRUE(jeep.Load("data\\models\\vehicles\\jeep.mbm", true, false, true));
    const Matrix4& seat = jeep.FindNode("Driver")->GetWorldMatrix();
    // Moving the root to the seat before posing puts every bone in the jeep's frame, so the
    // heights below are relative to the centre of mass and not to the ground.
    m_soldier.GetRootNode()->SetTransform(seat, false);
    PlayOnly("driver", 0.0f);
    const float hip = Origin("Hip").z;
    // The 0.08 is the distance from the hip joint down to the underside of the pelvis, so the
    // joint itself must lie between 0.16 and 0.20.
    EXPECT_NEAR(hip - 0.08f, 0.1f, 0.02f) << "the pelvis on the cushion (its top 0.1 above the centre of mass)";
    for (const char* shin : {"RLowerLeg", "LLowerLeg"}) {
        const Vector3 foot = Point(shin, {0, -0.45f, 0});
        EXPECT_GT(foot.z, -0.35f) << shin << ": feet above the floor";
        EXPECT_LT(foot.z, -0.1f) << shin << ": and down near it";
        EXPECT_GT(foot.x, 0.0f) << shin << ": ahead of the seat";
    }
    jeep.ReleaseData();
}

}  // namespace
