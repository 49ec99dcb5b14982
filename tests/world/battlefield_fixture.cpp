/*
 * Loads a whole level for each test, places and walks soldiers in it, and judges their paths by
 * plain geometry. SetUp fills the unit tables and seeds the random numbers before the level load,
 * then picks the soldiers and the vehicle the tests use. WalkToward builds on ClearTheField,
 * StandAt and Walk and returns a list of sphere centres. Meet and WentThroughTrunk measure such a
 * list against a box, for instance one from CurrentFirstBox.
 */
#include "battlefield_fixture.h"

#include <algorithm>
#include <cmath>

#include "core/debug/debug_states.h"
#include "core/math/matrix.h"
#include "core/math/random.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "physics/box_node.h"
#include "physics/collision_body.h"
#include "scene/trees/tree.h"
#include "scene/trees/tree_template.h"
#include "world/generic_object.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"

namespace {
constexpr float kFrame = 1.0f / 60.0f;
const Vector3 kStill{0.0f, 0.0f, 0.0f};
}  // namespace

void BattlefieldTest::SetUp() {
    ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
    ASSERT_TRUE(LinkTreeData({"levels", "stats", "models/land", "models/objects", "models/vehicles", "models/trees",
                              "models/weapons", "models/projectiles"},
                             {"models/land/greenvale.mbm", "models/objects/crate.mbm", "models/objects/sandbags.mbm",
                              "models/objects/bunker.mbm", "models/vehicles/jeep.mbm", "models/trees/trunk0a.mbm",
                              "models/trees/branch0.mbm", "models/weapons/mg.mbm", "models/projectiles/grenade.mbm"}));
    ASSERT_TRUE(ShareGameCaches());
    SoldierTypeTable::Clear();
    WeaponTypeTable::Clear();
    GrenadeTypeTable::Clear();
    VehicleTypeTable::Clear();
    ProjectileTypeTable::Clear();
    ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
    ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
    // The game asks for the trees' template at start-up; the same trees
    // every run.
    RequestTreeTemplate();
    RandomSeed(4711);
    ASSERT_TRUE(world->LoadLevel("data\\levels\\land02.txt", LevelLoadMask::kAll)) << ProblemText();
    ASSERT_FALSE(world->trees.empty()) << "the scatter planted no trees";
    // A still clock: every collision pass runs every frame.
    world->collision.SetClock([] { return 0u; });
    DebugStateValue(DebugState::Ai) = false;
    player = world->GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_GE(world->sides.size(), 1u);
    ASSERT_GE(world->sides[0].size(), 2u);
    bot = world->sides[0][1];
    ASSERT_NE(bot, player);
    ASSERT_EQ(world->vehicles.size(), 1u);
    jeep = world->vehicles.front();
}

void BattlefieldTest::TearDown() {
    // The world goes while the tree template is still held, and the base class tears down last.
    world.reset();
    ReleaseTreeTemplate();
    SoldierTest::TearDown();
}

void BattlefieldTest::Frames(int n) {
    for (int i = 0; i < n; ++i) world->Update(kFrame);
}

float BattlefieldTest::Ground(const Vector3& p) {
    // Stays in z where the terrain query writes no height; FindOpenTree takes anything not above
    // -1e8 as no ground.
    float z = -1e9f;
    world->terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr);
    return z;
}

void BattlefieldTest::StandAt(Soldier* s, Vector3 p) {
    ScopedLock hold(world->lock);
    p.z = Ground(p);
    s->SetPosition(&p);
    // With both positions equal, being put here does not look like one long step from his old
    // place.
    s->motion.previousPosition = p;
    s->motion.velocity = Vector3{0.0f, 0.0f, 0.0f};
    s->motion.onGround = 1;
    s->motion.onObject = s->motion.onSoldier = s->motion.onTree = s->motion.onVehicle = 0;
    s->supportObject = nullptr;
    s->supportSoldier = nullptr;
    s->supportTree = nullptr;
    s->supportVehicle = nullptr;
    Walk(s, kStill);
}

void BattlefieldTest::Walk(Soldier* s, const Vector3& direction) {
    // A zero direction has no heading, so a soldier who is stopped keeps facing as he did.
    if (direction.x != 0.0f || direction.y != 0.0f) s->SetFacing(&direction, true);
    s->SetMoveVelocity(&direction);
}

void BattlefieldTest::ClearTheField(Soldier* keep) {
    // x grows before it is used: the first soldier stands at -294, the next at -288. With a null
    // keep, all of them go.
    float x = -300.0f;
    for (Soldier* s : world->soldiers)
        if (s != keep) StandAt(s, Vector3{x += 6.0f, -300.0f, 0.0f});
}

// The heading is worked out once, from start, and reaching target does not end the walk: he goes
// on for all the frames. The path gets one entry a frame, so 60 frames of 1/60 give 60 points over
// one second.
std::vector<Vector3> BattlefieldTest::WalkToward(Soldier* s, const Vector3& start, const Vector3& target,
                                                 int frames, float frame) {
    ClearTheField(s);
    StandAt(s, start);
    // A frame standing there first: his body sphere follows him.
    world->Update(frame);
    Walk(s, FlatToward(start, target));
    std::vector<Vector3> path;
    for (int i = 0; i < frames; ++i) {
        world->Update(frame);
        path.push_back(s->collision.sphereCentre);
    }
    Walk(s, kStill);
    return path;
}

Tree* BattlefieldTest::FindOpenTree(float reach) {
    for (Tree* tree : world->trees) {
        // For a reach of 3, a thing at the tree's own y must be more than 8 units away in x; one
        // more than 5 units off in y may have any x. Only positions count, not sizes.
        const Vector3 at = tree->position;
        // Nothing within five units of the line from west to east.
        auto open = [&](const Vector3& p) { return std::fabs(p.y - at.y) > 5.0f || std::fabs(p.x - at.x) > reach + 5.0f; };
        bool clear = true;
        for (Tree* other : world->trees)
            if (other != tree && !open(other->position)) clear = false;
        for (GenericObject* object : world->genericObjects)
            if (!open(object->body.position)) clear = false;
        for (Vehicle* vehicle : world->vehicles)
            if (!open(vehicle->body.position)) clear = false;
        for (float t = -reach; t <= reach && clear; t += 0.5f) {
            const Vector3 p{at.x + t, at.y, 0.0f};
            const float z = Ground(p);
            // The allowed height difference grows with the distance: 0.6 at the tree, 1.5 at 3
            // units from it. The first test throws out points without ground.
            clear = z > -1e8f && std::fabs(z - at.z) < 0.3f * std::fabs(t) + 0.6f &&
                    !world->IsUnderWater(Vector3{p.x, p.y, z + 0.1f}, nullptr);
        }
        if (clear) return tree;
    }
    return nullptr;
}

Vector3 FlatToward(const Vector3& a, const Vector3& b) {
    Vector3 d{b.x - a.x, b.y - a.y, 0.0f};
    Vector3Normalize(&d);
    return d;
}

float FlatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Counts only the axes on which the point is beyond the half size: 3 over on one and 4 over on
// another give 5. The axes must be unit vectors at right angles.
float DistanceOutside(const OrientedBox& box, const Vector3& p) {
    const Vector3 d{p.x - box.centre.x, p.y - box.centre.y, p.z - box.centre.z};
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float along = std::fabs(Vector3Dot(d, box.axis[i])) - box.half[i];
        if (along > 0.0f) sum += along * along;
    }
    return std::sqrt(sum);
}

// The nearest face decides: the centre of a box with halves 1, 2 and 3 is 1 deep. A point beyond a
// face makes the minimum negative, which becomes 0.
float DepthInside(const OrientedBox& box, const Vector3& p) {
    const Vector3 d{p.x - box.centre.x, p.y - box.centre.y, p.z - box.centre.z};
    float depth = 1e9f;
    for (int i = 0; i < 3; ++i) depth = std::min(depth, box.half[i] - std::fabs(Vector3Dot(d, box.axis[i])));
    return std::max(depth, 0.0f);
}

Meeting Meet(const OrientedBox& box, const std::vector<Vector3>& points) {
    Meeting m;
    for (const Vector3& p : points) {
        const Vector3 at{p.x, p.y, std::min(p.z, box.centre.z)};
        m.nearest = std::min(m.nearest, DistanceOutside(box, at));
        m.deepest = std::max(m.deepest, DepthInside(box, at));
    }
    return m;
}

bool WentThroughTrunk(const OrientedBox& trunk, const std::vector<Vector3>& points, const Vector3& direction) {
    int longest = 0;
    for (int i = 1; i < 3; ++i)
        if (trunk.half[i] > trunk.half[longest]) longest = i;
    const Vector3& up = trunk.axis[longest];
    // A trunk leaning more than 60 degrees from upright is not judged, which also keeps the
    // division by up.z away from zero. The axis may point down, as the sign cancels out.
    if (std::fabs(up.z) < 0.5f) return false;
    for (const Vector3& p : points) {
        // The axis where it passes the point's height.
        const float t = (p.z - trunk.centre.z) / up.z;
        const Vector3 axis{trunk.centre.x + up.x * t, trunk.centre.y + up.y * t, p.z};
        // The first is how far he is past the axis, the second how far to its side; direction must
        // be a flat unit vector. Past by 0.5 and 0.3 aside counts as through, 1.5 aside as round
        // it.
        const float along = (p.x - axis.x) * direction.x + (p.y - axis.y) * direction.y;
        const float aside = std::fabs((p.x - axis.x) * direction.y - (p.y - axis.y) * direction.x);
        if (along > 0.0f && aside < 1.2f) return true;
    }
    return false;
}

OrientedBox CurrentFirstBox(CollisionBody& body) {
    OrientedBox out{};
    // The root's own mesh, or under an empty root (a tree's) the first
    // child's: found here without the code under test.
    CollisionPart* part = body.root;
    if (part && !part->IsEnabled()) part = part->children.empty() ? nullptr : part->children.front();
    // EXPECT does not end the function, so the same test follows as a plain return with a zeroed
    // box.
    EXPECT_TRUE(part && part->IsEnabled() && part->node && part->root && part->root->twin) << "a body without a box";
    if (!part || !part->IsEnabled() || !part->node || !part->root || !part->root->twin) return out;
    // The model's box is moved by the node's matrix: the centre by all of it, the axes by its 3x3
    // part alone. Half sizes are copied as they are, so the matrix must not scale.
    const Matrix4& m = part->node->GetWorldMatrix();
    Matrix3 r;
    Matrix3FromMatrix4(&r, m);
    const OrientedBox& model = part->root->twin->box;
    Matrix4TransformPoint(&out.centre, m, model.centre);
    for (int i = 0; i < 3; ++i) {
        Matrix3TransformVector(&out.axis[i], r, model.axis[i]);
        out.half[i] = model.half[i];
    }
    return out;
}
