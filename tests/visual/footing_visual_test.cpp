// Things coming to rest on the sample level: soldiers let fall onto a
// slope and onto one of the level's crates stand with their feet on the
// surface; a rocket launcher, a grenade and a torn-off forearm dropped from
// a height fall, bounce and settle on the ground. The world runs its own
// passes; the test draws what it placed over the lit terrain.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/math/overlap.h"
#include "core/math/vector.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "platform/renderer.h"
#include "physics/collision_body.h"
#include "visual/visual_env.h"
#include "visual/visual_level.h"
#include "world/collision/body_part_hits.h"
#include "world/collision/collision_manager.h"
#include "world/collision/world_query_lists.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
// The two crates of the western slope.
const Vector3 kCrateArea{-128.0f, -200.0f, 0.0f};

VisualLevel* g_level = nullptr;

World& TheWorld() { return *g_level->world; }

float GroundAt(float x, float y) {
    float z = -1e9f;
    TheWorld().terrain.GetHeightAt(x, y, &z, nullptr, nullptr);
    return z;
}

Vector3 GroundNormalAt(float x, float y) {
    float z = 0.0f;
    Vector3 n{0, 0, 1};
    TheWorld().terrain.GetHeightAt(x, y, &z, &n, nullptr);
    return n;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The lowest corner of a world box.
Vector3 LowestCorner(const OrientedBox& b) {
    Vector3 p = b.centre;
    for (int i = 0; i < 3; ++i) {
        const Vector3& a = b.axis[i];
        const float s = a.z > 0.0f ? -b.half[i] : b.half[i];
        p = Vector3{p.x + a.x * s, p.y + a.y * s, p.z + a.z * s};
    }
    return p;
}

// How far the lowest corner of a box sits above the terrain under it
// (negative: sunk into it).
float Clearance(const OrientedBox& b) {
    const Vector3 low = LowestCorner(b);
    return low.z - GroundAt(low.x, low.y);
}

void Step(float seconds) {
    for (float t = 0.0f; t < seconds; t += kFrame) TheWorld().Update(kFrame);
}

// Pixels that differ between two frames of one view.
struct Difference {
    int count = 0;
    Rect bounds;
};

Difference Changed(const Frame& a, const Frame& b, const Rect& area) {
    Difference d;
    int left = area.x + area.w, right = area.x - 1, top = area.y + area.h, bottom = area.y - 1;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, kScreenHeight); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, kScreenWidth); ++x) {
            if (Near(a.At(x, y), b.At(x, y), 12)) continue;
            ++d.count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (d.count > 0) d.bounds = Rect{left, top, right - left + 1, bottom - top + 1};
    return d;
}

class FootingVisualTest : public VisualTest {
protected:
    static void SetUpTestSuite() {
        g_level = new VisualLevel("data\\levels\\land02.txt", LevelLoadMask::kTerrain | LevelLoadMask::kGeneric, 11);
    }

    static void TearDownTestSuite() {
        delete g_level;
        g_level = nullptr;
    }

    void SetUp() override {
        VisualTest::SetUp();
        ASSERT_NE(g_level, nullptr);
        ASSERT_TRUE(g_level->Loaded()) << "the sample level did not load";
    }

    // The level, the soldiers and the ground items, seen from eye.
    static void Draw(const Vector3& eye, const Vector3& target, bool things) {
        VisualLevel& level = *g_level;
        World& w = TheWorld();
        level.BeginView(eye, target);
        level.DrawSkyAndGround();
        level.UseColour();
        for (GenericObject* object : w.genericObjects) object->GetModel()->Draw(false);
        if (things) {
            for (Weapon* weapon : w.groundWeapons) weapon->model.Draw(false);
            for (Grenade* grenade : w.groundGrenades) grenade->model.Draw(false);
            level.UseLit();
            for (Soldier* soldier : w.soldiers) soldier->model.Draw(false);
            for (LooseBodyPart* part : w.groundParts) part->node->Draw(true, false);
        }
        GfxUnbindShaderProgram();
    }

    // The view drawn without and with what the test placed.
    Difference DrawnThings(const std::string& name, const Vector3& eye, const Vector3& target) {
        Draw(eye, target, false);
        const Frame bare = Grab(name + "_bare");
        Draw(eye, target, true);
        const Frame shown = Grab(name);
        return Changed(bare, shown, Rect{0, 0, kScreenWidth, kScreenHeight});
    }
};

// A walkable place on the slope: steep enough to show, not so steep that
// it slides; away from the placed objects.
bool FindSlope(Vector3* at) {
    for (float y = -260.0f; y <= -140.0f; y += 2.0f)
        for (float x = -190.0f; x <= -140.0f; x += 2.0f) {
            const Vector3 n = GroundNormalAt(x, y);
            if (n.z < 0.8f || n.z > 0.92f) continue;
            bool clear = true;
            for (GenericObject* object : TheWorld().genericObjects)
                clear = clear &&
                        Vector3Distance(*object->GetPosition(), Vector3{x, y, object->GetPosition()->z}) > 8.0f;
            if (!clear) continue;
            *at = Vector3{x, y, GroundAt(x, y)};
            return true;
        }
    return false;
}

GenericObject* CrateNear(const Vector3& p) {
    for (GenericObject* object : TheWorld().genericObjects) {
        const Vector3* at = object->GetPosition();
        if (std::fabs(at->x - p.x) < 1.0f && std::fabs(at->y - p.y) < 1.0f) return object;
    }
    return nullptr;
}

// Where a ray from high above hits the top of the object.
bool TopOf(GenericObject* object, const Vector3& xy, Vector3* top) {
    HitRecord hit;
    const Ray down{Vector3{xy.x, xy.y, xy.z + 50.0f}, Vector3{0, 0, -1}};
    if (!TheWorld().collision.RayQuery(down, QueryMask::kGenericObjects, &hit, nullptr, 2, 1)) return false;
    if (hit.object != object) return false;
    *top = hit.point;
    return true;
}

// The lowest corner of the soldier's two shins above whatever is under it.
void Feet(Soldier* s, float* left, float* right) {
    CollisionPart* l = s->collision.FindPartByNodeName("LLowerLeg");
    CollisionPart* r = s->collision.FindPartByNodeName("RLowerLeg");
    *left = *right = 1e9f;
    if (!l || !r || !l->root || !r->root) return;
    ScopedLock hold(TheWorld().lock);
    s->collision.SyncWithNodes();
    s->collision.TransformRootBoxes();
    *left = LowestCorner(l->root->box).z;
    *right = LowestCorner(r->root->box).z;
}

// The figure drawn at the soldier: the pixels it changes around where it
// should be reach from about its projected head down to its feet.
void ExpectFigureAt(const Frame& bare, const Frame& shown, const Vector3& feet, const std::string& what) {
    Vector3 low, high;
    ASSERT_TRUE(g_level->Project(feet, &low)) << what;
    ASSERT_TRUE(g_level->Project(Vector3{feet.x, feet.y, feet.z + 1.75f}, &high)) << what;
    const float tall = low.y - high.y;
    ASSERT_GT(tall, 40.0f) << what << ": the view is too far to judge";
    // Not far above the head: the sky's clouds drift between two draws.
    const Rect around{static_cast<int>(low.x - tall * 0.6f), static_cast<int>(high.y - tall * 0.12f),
                      static_cast<int>(tall * 1.2f), static_cast<int>(tall * 1.5f)};
    const Difference drawn = Changed(bare, shown, around);
    EXPECT_GT(drawn.count, static_cast<int>(tall * tall * 0.08f)) << what << ": little of the figure shows";
    // The figure's rows: a few stray pixels (the terrain's detail) aside.
    int top = -1, bottom = -1;
    for (int y = std::max(around.y, 0); y < std::min(around.Bottom(), kScreenHeight); ++y) {
        const int row = Changed(bare, shown, Rect{around.x, y, around.w, 1}).count;
        if (row < 4) continue;
        if (top < 0) top = y;
        bottom = y + 1;
    }
    EXPECT_NEAR(bottom, low.y, tall * 0.08f) << what << ": the lowest drawn row is not at the feet";
    EXPECT_NEAR(top, high.y, tall * 0.15f) << what << ": the figure's top";
    EXPECT_NEAR(drawn.bounds.x + drawn.bounds.w / 2.0f, low.x, tall * 0.25f) << what << ToString(drawn.bounds);
}

// One soldier dropped onto a slope and one onto a crate: both land and
// stand, the first on the terrain, the second on the crate's top.
TEST_F(FootingVisualTest, SoldiersStandOnASlopeAndOnACrate) {
    World& w = TheWorld();
    Vector3 slope;
    ASSERT_TRUE(FindSlope(&slope)) << "no walkable slope in the search area";
    Step(kFrame);  // the objects' bodies follow their transforms
    GenericObject* crate = CrateNear(kCrateArea);
    ASSERT_NE(crate, nullptr) << "the level's crate is not where it was placed";
    const Vector3 crateAt = *crate->GetPosition();
    Vector3 top;
    ASSERT_TRUE(TopOf(crate, crateAt, &top)) << "nothing of the crate under its centre";
    ASSERT_GT(top.z, GroundAt(top.x, top.y) + 0.5f) << "the crate's top is not above the ground";

    // Let fall from 1.5 above what they should stand on, facing across it.
    const Vector3 n = GroundNormalAt(slope.x, slope.y);
    const float across = std::atan2(n.y, n.x) + 1.5708f;
    const Vector3 slopeDrop{slope.x, slope.y, slope.z + 1.5f};
    const Vector3 crateDrop{top.x, top.y, top.z + 1.5f};
    Soldier* onSlope = w.AddSoldier(0, 0, &slopeDrop, across);
    Soldier* onCrate = w.AddSoldier(0, 0, &crateDrop, 0.5f);
    ASSERT_TRUE(onSlope && onCrate);
    Step(0.2f);
    EXPECT_LT(onSlope->motion.position.z, slopeDrop.z - 0.05f) << "it does not fall";
    Step(2.0f);

    const SoldierMotion& a = onSlope->motion;
    EXPECT_TRUE(a.onGround) << "the slope soldier did not land";
    EXPECT_NEAR(a.position.z, GroundAt(a.position.x, a.position.y), 0.02f);
    EXPECT_LT(Vector3Distance(Vector3{a.position.x, a.position.y, 0}, Vector3{slope.x, slope.y, 0}), 0.3f)
        << "it slid on a walkable slope";
    const SoldierMotion& b = onCrate->motion;
    EXPECT_TRUE(b.onObject) << "the crate soldier does not stand on the crate";
    EXPECT_EQ(onCrate->supportObject, crate);
    EXPECT_NEAR(b.position.z, top.z, 0.02f) << "not on the crate's top";
    for (const SoldierMotion* m : {&a, &b}) {
        EXPECT_TRUE(Finite(m->position));
        EXPECT_EQ(m->velocity.z, 0.0f) << "still falling";
    }

    // The feet: on the surface, neither sunk nor floating.
    float left = 0, right = 0;
    Feet(onSlope, &left, &right);
    const Vector3 lp = a.position;
    for (float foot : {left, right}) {
        const float clearance = foot - GroundAt(lp.x, lp.y);
        EXPECT_GT(clearance, -0.12f) << "a foot sinks into the slope";
        EXPECT_LT(clearance, 0.12f) << "a foot floats over the slope";
    }
    Feet(onCrate, &left, &right);
    for (float foot : {left, right}) {
        EXPECT_GT(foot - top.z, -0.05f) << "a foot sinks into the crate";
        EXPECT_LT(foot - top.z, 0.1f) << "a foot floats over the crate";
    }

    // Seen from the side, each figure stands where its numbers say.
    // Along the contour, so the ground falls away to one side of the view.
    const Vector3 side{std::cos(across), std::sin(across), 0};
    const Vector3 slopeEye{lp.x + 4.5f * side.x, lp.y + 4.5f * side.y, lp.z + 1.2f};
    Draw(slopeEye, Vector3{lp.x, lp.y, lp.z + 0.8f}, false);
    const Frame slopeBare = Grab("stand_slope_bare");
    Draw(slopeEye, Vector3{lp.x, lp.y, lp.z + 0.8f}, true);
    ExpectFigureAt(slopeBare, Grab("stand_slope"), lp, "on the slope");
    const Vector3 cp = b.position;
    const Vector3 crateEye{cp.x - 4.0f, cp.y - 4.0f, cp.z + 1.5f};
    Draw(crateEye, Vector3{cp.x, cp.y, cp.z + 0.5f}, false);
    const Frame crateBare = Grab("stand_crate_bare");
    Draw(crateEye, Vector3{cp.x, cp.y, cp.z + 0.5f}, true);
    ExpectFigureAt(crateBare, Grab("stand_crate"), cp, "on the crate");

    for (Soldier* s : {onSlope, onCrate}) w.RemoveSoldier(s);
}

// A ground item as the passes see it: its body, and the box pushed out of
// the terrain (the first child part's, else the root part's).
struct Dropped {
    std::string name;
    RigidBody* body;
    const OrientedBox* box;
};

const OrientedBox* ItemBox(CollisionBody& c) {
    CollisionPart* part = c.root;
    if (part)
        for (CollisionPart* child : part->children)
            if (child) {
                part = child;
                break;
            }
    return part && part->root ? &part->root->box : nullptr;
}

// A rocket launcher and a grenade let fall from a few metres with a little
// spin, and a forearm torn off a standing soldier: they fall, bounce, and
// come to rest lying on the terrain.
TEST_F(FootingVisualTest, DroppedItemsFallAndSettleOnTheGround) {
    World& w = TheWorld();
    Vector3 at;
    ASSERT_TRUE(FindSlope(&at));
    at = Vector3{at.x + 1.0f, at.y + 1.0f, GroundAt(at.x + 1.0f, at.y + 1.0f)};

    // The forearm first, off a soldier who then leaves: a living soldier
    // would pick up what he can use.
    const Vector3 standAt{at.x - 1.5f, at.y + 0.5f, at.z + 0.2f};
    Soldier* donor = w.AddSoldier(0, 1, &standAt, 0.0f);
    ASSERT_NE(donor, nullptr);
    Step(0.3f);
    const size_t before = w.groundParts.size();
    ASSERT_EQ(DetachBodyPart("LLowerArm", Vector3{0.5f, -0.5f, 3.0f}, donor), 1);
    ASSERT_EQ(w.groundParts.size(), before + 1);
    LooseBodyPart* forearm = w.groundParts.back();
    ASSERT_TRUE(forearm->collision && forearm->collision->root);
    w.RemoveSoldier(donor);

    Weapon* launcher = w.CreateWeapon(kWeaponRocketLauncher, 1);
    Grenade* grenade = w.CreateGrenade();
    ASSERT_TRUE(launcher && grenade);
    {
        ScopedLock hold(w.lock);
        const Vector3 high{at.x, at.y, at.z + 4.0f};
        launcher->SetPosition(&high);
        launcher->body.angularVelocity = Vector3{0.4f, 1.5f, 0.3f};
        w.AddDroppedWeapon(launcher);
        grenade->PutInWorld();
        const Vector3 higher{at.x + 1.2f, at.y - 0.5f, at.z + 5.0f};
        grenade->SetPosition(&higher);
        grenade->body.angularVelocity = Vector3{-1.0f, 0.5f, 0.0f};
        w.AddDroppedGrenade(grenade);
    }
    Step(0.2f);

    std::vector<Dropped> items{{"launcher", &launcher->body, ItemBox(launcher->collision)},
                               {"grenade", &grenade->body, ItemBox(grenade->collision)},
                               {"forearm", &forearm->body, &forearm->collision->root->box}};
    for (const Dropped& item : items) ASSERT_NE(item.box, nullptr) << item.name;

    // On their way: each moves from one frame to the next.
    std::vector<Vector3> last;
    for (const Dropped& item : items) last.push_back(item.body->position);
    Step(kFrame);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_GT(Vector3Distance(items[i].body->position, last[i]), 0.005f) << items[i].name << " does not move";
        EXPECT_FALSE(items[i].body->resting) << items[i].name << " rests in the air";
    }
    const Vector3 centre{at.x, at.y, at.z + 0.3f};
    const Vector3 eye{centre.x + 5.0f, centre.y - 4.0f, centre.z + 2.5f};
    DrawnThings("items_falling", eye, centre);

    // Down and still within a few seconds; finite throughout.
    float highest = -1e9f;
    for (int frame = 0; frame < 150; ++frame) {
        Step(kFrame);
        for (const Dropped& item : items) {
            ASSERT_TRUE(Finite(item.body->position)) << item.name << " at frame " << frame;
            ASSERT_TRUE(Finite(item.body->velocity)) << item.name << " at frame " << frame;
            highest = std::max(highest, item.body->position.z);
        }
    }
    EXPECT_LT(highest, at.z + 5.5f) << "something flew up";
    for (const Dropped& item : items) {
        EXPECT_TRUE(item.body->resting) << item.name << " never came to rest";
        EXPECT_EQ(item.body->velocity.x * item.body->velocity.x + item.body->velocity.y * item.body->velocity.y +
                      item.body->velocity.z * item.body->velocity.z,
                  0.0f)
            << item.name;
        const float clearance = Clearance(*item.box);
        EXPECT_GT(clearance, -0.1f) << item.name << " sank into the ground";
        // A body part rests on its node's sphere, which is wider than the box where the forearm ends in a fist.
        EXPECT_LT(clearance, 0.15f) << item.name << " rests above the ground";
        EXPECT_LT(Vector3Distance(Vector3{item.body->position.x, item.body->position.y, 0}, Vector3{at.x, at.y, 0}),
                  6.0f)
            << item.name << " rolled away";
    }
    // Resting stays resting.
    std::vector<Vector3> settled;
    for (const Dropped& item : items) settled.push_back(item.body->position);
    Step(0.5f);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_LT(Vector3Distance(items[i].body->position, settled[i]), 0.001f) << items[i].name << " creeps";

    // Each lies drawn where its body is.
    Draw(eye, centre, false);
    const Frame bare = Grab("items_settled_bare");
    Draw(eye, centre, true);
    const Frame shown = Grab("items_settled");
    for (const Dropped& item : items) {
        Vector3 p;
        ASSERT_TRUE(g_level->Project(item.body->position, &p)) << item.name;
        const Rect around{static_cast<int>(p.x) - 12, static_cast<int>(p.y) - 12, 25, 25};
        EXPECT_GT(Changed(bare, shown, around).count, 20)
            << item.name << " is not drawn at (" << p.x << ", " << p.y << ")";
    }
    // Low beside the launcher, to look at: it lies on the ground, drawn
    // where its box rests, not floating above it.
    const Vector3 lying = launcher->body.position;
    const Matrix4& turn = *launcher->GetTransform();
    Vector3 across{-turn.m[4], turn.m[0], 0.0f};
    Vector3Normalize(&across);
    Draw(Vector3{lying.x + 2.5f * across.x, lying.y + 2.5f * across.y, lying.z + 0.15f}, lying, true);
    Grab("items_settled_low");
}

}  // namespace
