// On the sample battlefield as the level load builds it: the player and
// the bots stop at tree trunks and at the level's crates, sandbags and
// bunker, also after an object has moved or been placed anew; the jeep
// meets a trunk; every object's, tree's and weapon's collision parts are
// where their nodes are, so the visibility pass keeps an object or a
// carried weapon that straddles the edge of the view.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "battlefield_fixture.h"
#include "collision_parts.h"
#include "core/debug/debug_states.h"
#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "gfx/camera/camera.h"
#include "gfx/camera/spring_camera.h"
#include "gfx/models/model_node.h"
#include "physics/collision_body.h"
#include "scene/trees/tree.h"
#include "scene/visibility_updater.h"
#include "world/generic_object.h"
#include "world/vehicle.h"
#include "world/weapon.h"

namespace {

const char* const kCrateModel = "data\\models\\objects\\crate.mbm";

struct Walker {
    const char* name;
    bool localPlayer;
};
const Walker kWalkers[] = {{"Player", true}, {"Bot", false}};

struct TrunkWalkCase {
    Walker walker;
    int framesPerSecond;
};
void PrintTo(const TrunkWalkCase& c, std::ostream* os) { *os << c.walker.name << " at " << c.framesPerSecond << " fps"; }

class TrunkWalk : public BattlefieldTest, public ::testing::WithParamInterface<TrunkWalkCase> {};

// Also in slow frames, whose steps are longer than the soldier's inner
// sphere is wide: each one is met where it enters the trunk's box. The
// walks start at a few distances, so that the steps end at every depth.
TEST_P(TrunkWalk, ASoldierWalkingIntoATrunkStopsAtIt) {
    Soldier* s = GetParam().walker.localPlayer ? player : bot;
    const int rate = GetParam().framesPerSecond;
    Tree* tree = FindOpenTree(6.0f);
    ASSERT_NE(tree, nullptr) << "no tree stands in the open";
    const Vector3 at = tree->position;
    const OrientedBox trunk = CurrentFirstBox(tree->collision);
    for (float start = 4.0f; start < 4.95f; start += 0.1f) {
        SCOPED_TRACE(testing::Message() << "from " << start << " west of the tree");
        // Two seconds at his speed would take him ten units on, through
        // the trunk; he keeps out of it, sliding round it or stopping.
        const Vector3 from{at.x - start, at.y, 0.0f};
        const std::vector<Vector3> path = WalkToward(s, from, at, 2 * rate, 1.0f / static_cast<float>(rate));
        const Meeting m = Meet(trunk, path);
        EXPECT_LT(m.deepest, 0.1f) << "he walked into the trunk";
        EXPECT_LT(m.nearest, 1.2f) << "he never came up to it";
        EXPECT_FALSE(WentThroughTrunk(trunk, path, FlatToward(from, at))) << "he came out beyond it";
        if (getenv("DBG")) {
            printf("tree %.3f %.3f %.3f box c %.3f %.3f %.3f half %.2f %.2f %.2f\n", at.x, at.y, at.z, trunk.centre.x, trunk.centre.y, trunk.centre.z, trunk.half[0], trunk.half[1], trunk.half[2]);
            for (int i = 0; i < 3; ++i) printf(" axis %.3f %.3f %.3f\n", trunk.axis[i].x, trunk.axis[i].y, trunk.axis[i].z);
            for (size_t i = 0; i < path.size() && i < 6; ++i) printf("  %.3f %.3f %.3f\n", path[i].x, path[i].y, path[i].z);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Walkers, TrunkWalk,
                         ::testing::Values(TrunkWalkCase{kWalkers[0], 60}, TrunkWalkCase{kWalkers[1], 60},
                                           TrunkWalkCase{kWalkers[0], 7}, TrunkWalkCase{kWalkers[1], 7}),
                         [](const ::testing::TestParamInfo<TrunkWalkCase>& info) {
                             return std::string(info.param.walker.name) + "At" +
                                    std::to_string(info.param.framesPerSecond) + "Fps";
                         });

// The level's objects, by where the level file puts them.
struct LevelObject {
    const char* name;
    Vector3 at;
    float approach;  // the walk starts this far west of it
};
const LevelObject kObjects[] = {
    {"Crate", {-128.0f, -200.0f, 0.0f}, 4.0f},
    {"Sandbags", {55.0f, -82.0f, 0.0f}, 4.0f},
    {"Bunker", {150.0f, -30.0f, 0.0f}, 6.0f},
};

GenericObject* ObjectAt(World& world, const Vector3& at) {
    for (GenericObject* object : world.genericObjects)
        if (FlatDistance(object->body.position, at) < 0.01f) return object;
    return nullptr;
}

struct ObjectWalkCase {
    Walker walker;
    LevelObject object;
};
void PrintTo(const ObjectWalkCase& c, std::ostream* os) { *os << c.walker.name << " into " << c.object.name; }
// The player meets an object where the probe along his step, at his feet,
// finds a wall; bots meet its box.
const ObjectWalkCase kObjectWalks[] = {
    {kWalkers[0], kObjects[0]}, {kWalkers[0], kObjects[1]}, {kWalkers[0], kObjects[2]},
    {kWalkers[1], kObjects[0]}, {kWalkers[1], kObjects[1]}, {kWalkers[1], kObjects[2]},
};

class ObjectWalk : public BattlefieldTest, public ::testing::WithParamInterface<ObjectWalkCase> {};

TEST_P(ObjectWalk, ASoldierWalkingIntoALevelObjectStopsAtIt) {
    const Walker& walker = GetParam().walker;
    const LevelObject& level = GetParam().object;
    Soldier* s = walker.localPlayer ? player : bot;
    GenericObject* object = ObjectAt(*world, level.at);
    ASSERT_NE(object, nullptr) << "the level places no object at " << level.at.x << "," << level.at.y;
    const Vector3 at = object->body.position;
    const std::vector<Vector3> path = WalkToward(s, Vector3{at.x - level.approach, at.y, 0.0f}, at, 150);
    const Meeting m = Meet(CurrentFirstBox(object->collision), path);
    EXPECT_LT(m.deepest, 0.1f) << "he walked into the " << level.name;
    EXPECT_LT(m.nearest, 1.2f) << "he never came up to the " << level.name;
}

INSTANTIATE_TEST_SUITE_P(Walks, ObjectWalk, ::testing::ValuesIn(kObjectWalks),
                         [](const ::testing::TestParamInfo<ObjectWalkCase>& info) {
                             return std::string(info.param.walker.name) + "Into" + info.param.object.name;
                         });

// The level editor moves an object by its position and places new ones:
// a bot meets the object where it is now, and walks freely where it was.
TEST_F(BattlefieldTest, AMovedOrNewlyPlacedObjectStopsABotWhereItIsNow) {
    GenericObject* crate = ObjectAt(*world, kObjects[0].at);
    ASSERT_NE(crate, nullptr);
    const Vector3 old = crate->body.position;
    Vector3 moved{old.x, old.y - 12.0f, 0.0f};
    moved.z = Ground(moved);
    {
        ScopedLock hold(world->lock);
        crate->SetPosition(&moved);
    }
    Frames(1);
    const std::vector<Vector3> through = WalkToward(bot, Vector3{old.x - 4.0f, old.y, 0.0f}, old, 90);
    EXPECT_GT(through.back().x, old.x + 2.0f) << "the old place holds nothing any more";
    const std::vector<Vector3> into = WalkToward(bot, Vector3{moved.x - 4.0f, moved.y, 0.0f}, moved, 120);
    const Meeting m = Meet(CurrentFirstBox(crate->collision), into);
    EXPECT_LT(m.deepest, 0.1f) << "the bot walked into the moved crate";
    EXPECT_LT(m.nearest, 1.2f) << "the bot never came up to the moved crate";

    Vector3 spot{old.x, old.y - 24.0f, 0.0f};
    spot.z = Ground(spot);
    GenericObject* placed = world->CreateGenericObject(kCrateModel, &spot, 0.4f);
    ASSERT_NE(placed, nullptr);
    const std::vector<Vector3> meet = WalkToward(bot, Vector3{spot.x - 4.0f, spot.y, 0.0f}, spot, 120);
    EXPECT_LT(Meet(CurrentFirstBox(placed->collision), meet).deepest, 0.1f) << "the bot walked into the new crate";
}

// The wheel that runs at a trunk is stopped by it (the hull's box holds
// only its corners against other boxes, so a wheel is what meets it).
TEST_F(BattlefieldTest, TheJeepDrivenAtATrunkDoesNotGoThroughIt) {
    Tree* tree = FindOpenTree(12.0f);
    ASSERT_NE(tree, nullptr) << "no tree stands in the open";
    const Vector3 at = tree->position;
    // Facing +x, the front left wheel in line with the trunk.
    Vector3 place{at.x - 9.0f, at.y, 0.0f};
    {
        ScopedLock hold(world->lock);
        place.z = Ground(place) + 1.0f;
        jeep->SetPosition(&place);
        jeep->SetYaw(0.0f);
        Vector3 wheel;
        jeep->GetWheelPosition(&wheel, 0);
        place.y -= wheel.y - at.y;
        jeep->SetPosition(&place);
        jeep->SetYaw(0.0f);
    }
    ClearTheField(nullptr);
    Frames(60);
    jeep->SetOccupied();
    float nearest = 1e9f;
    for (int i = 0; i < 240; ++i) {
        jeep->SetThrottle(0.6f);
        jeep->SetSteerTarget(0.0f);
        Frames(1);
        Vector3 wheel;
        jeep->GetWheelPosition(&wheel, 0);
        nearest = std::min(nearest, DistanceOutside(CurrentFirstBox(tree->collision), wheel));
    }
    jeep->ClearControls();
    EXPECT_GT(nearest, 0.2f) << "the wheel ran into the trunk";
    EXPECT_LT(nearest, 1.0f) << "the jeep never came up to the trunk";
}

// Every part of a body where its node is, and the body's sphere with it.
int PartsAwayFromTheirNodes(CollisionBody& body) {
    int away = 0;
    for (CollisionPart* part : PartsOf(body))
        if (part->IsEnabled() && part->node && !Matrix4Equals(part->worldMatrix, part->node->GetWorldMatrix(), 1e-4f))
            ++away;
    if (body.IsEnabled() && body.root && body.root->node && body.sphereEntry) {
        Vector3 centre;
        Matrix4TransformPoint(&centre, body.root->node->GetWorldMatrix(), body.sphereEntry->centre);
        if (FlatDistance(centre, body.sphereCentre) > 1e-3f || std::fabs(centre.z - body.sphereCentre.z) > 1e-3f) ++away;
    }
    return away;
}

TEST_F(BattlefieldTest, EveryBodysPartsStandWhereTheirNodesAre) {
    struct Count {
        const char* what;
        int bodies = 0, away = 0;
    };
    auto survey = [&](const char* when) {
        Count objects{"objects"}, trees{"trees"}, carried{"carried weapons"}, lying{"lying weapons"};
        for (GenericObject* object : world->genericObjects) {
            ++objects.bodies;
            objects.away += PartsAwayFromTheirNodes(object->collision) ? 1 : 0;
        }
        for (Tree* tree : world->trees) {
            ++trees.bodies;
            trees.away += PartsAwayFromTheirNodes(tree->collision) ? 1 : 0;
        }
        for (Soldier* s : world->soldiers)
            for (Weapon* weapon : s->weapons) {
                ++carried.bodies;
                carried.away += PartsAwayFromTheirNodes(weapon->collision) ? 1 : 0;
            }
        for (Weapon* weapon : world->groundWeapons) {
            ++lying.bodies;
            lying.away += PartsAwayFromTheirNodes(weapon->collision) ? 1 : 0;
        }
        for (const Count& c : {objects, trees, carried, lying}) {
            EXPECT_GT(c.bodies, 0) << when << ": no " << c.what;
            EXPECT_EQ(c.away, 0) << when << ": " << c.away << " of " << c.bodies << " " << c.what
                                 << " have parts away from their nodes";
        }
    };
    survey("as loaded");
    Frames(30);
    survey("after half a second");
    // Moved and turned the way the level editor does it.
    GenericObject* crate = ObjectAt(*world, kObjects[0].at);
    ASSERT_NE(crate, nullptr);
    {
        ScopedLock hold(world->lock);
        Vector3 p = crate->body.position;
        p.x += 3.0f;
        crate->SetPosition(&p);
        crate->SetYaw(crate->GetYaw() + 0.5f);
    }
    Frames(1);
    survey("after a crate moved");
}

// A camera looking along +x whose left edge passes through the point.
class EdgeCamera {
public:
    explicit EdgeCamera(const Vector3& point) {
        BuildPerspectiveMatrix(&projection, kPi / 4.0f, 480.0f / 640.0f, 1.0f, 12500.0f);
        Vector3 eye{point.x - 20.0f, point.y, point.z};
        Frustum f;
        MakeFrustum(&f, projection, eye, Ahead(eye), kUp, 12500.0f, 2.0f);
        const Plane& left = f.planes[0];
        // Sliding the eye sideways by t changes the point's plane value by
        // -t times the plane's y.
        eye.y += (left.a * point.x + left.b * point.y + left.c * point.z + left.d) / left.b;
        camera = std::make_unique<SpringCamera>(eye, Ahead(eye), kUp);
        camera->MakeCurrent(nullptr, false);
        updater.AddFrustum();
        updater.BuildFrustum(&projection, 12500.0f, 2.0f, 0);
    }
    // 1 outside, -1 crossing, 0 inside.
    int SideOf(const Sphere& sphere) { return updater.TestSphere(sphere); }
    VisibilityUpdater updater{nullptr};

private:
    static Vector3 Ahead(const Vector3& eye) { return Vector3{eye.x + 100.0f, eye.y, eye.z}; }
    static constexpr Vector3 kUp{0.0f, 0.0f, 1.0f};
    Matrix4 projection;
    std::unique_ptr<SpringCamera> camera;
};

TEST_F(BattlefieldTest, AnObjectOrACarriedWeaponAcrossTheEdgeOfTheViewIsDrawn) {
    DebugStateValue(DebugState::Culling) = true;
    Frames(2);
    GenericObject* crate = ObjectAt(*world, kObjects[0].at);
    ASSERT_NE(crate, nullptr);
    Weapon* weapon = player->GetCurrentWeapon();
    ASSERT_NE(weapon, nullptr);
    struct Case {
        const char* what;
        CollisionBody* body;
        Model* model;
    } const cases[] = {
        {"crate", &crate->collision, crate->GetModel()},
        {"carried weapon", &weapon->collision, weapon->GetModel()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EdgeCamera view(c.body->GetSphere().centre);
        ASSERT_EQ(view.SideOf(c.body->GetSphere()), -1) << "the body straddles the edge";
        ScopedLock hold(world->lock);
        ModelNode* root = c.model->GetRootNode();
        ASSERT_NE(root, nullptr);
        root->SetVisible(false);
        EXPECT_EQ(view.updater.CullModel(c.body, c.model, nullptr), 1);
        EXPECT_TRUE(root->IsVisible()) << "culled by parts that are not where it is";
    }
}

}  // namespace
