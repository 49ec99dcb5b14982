// Ray and segment queries over the world's lists, the item search and the
// water test.
#include <gtest/gtest.h>

#include <vector>

#include "collision/collision_world_fixture.h"
#include "gfx/models/model_node.h"
#include "physics/collision_body.h"
#include "world/collision/collision_manager.h"
#include "world/generic_object.h"

namespace {

const Vector3 kDown{0.0f, 0.0f, -1.0f};

// Each test starts with flat ground at height 0 and one crate centred at (10, 10, 1) with
// half-size 1, so the crate covers 9 to 11 in x and y and its top face lies at z = 2. The heights
// expected below follow from these numbers.
class WorldQueries : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        MakeTerrain(FlatGround);
        crate = AddBoxObject(Vector3{10.0f, 10.0f, 1.0f}, Vector3{1.0f, 1.0f, 1.0f});
    }
    CollisionManager& Manager() { return world->collision; }
    GenericObject* crate = nullptr;
};

struct RayCase {
    const char* name;
    Vector3 origin;
    int mask;
    bool ignoreCrate;
    bool ignoreTerrain;
    int kind;  // 0: nothing hit
    float z;   // of the hit point
};

class RayQueryCases : public WorldQueries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayQueryCases, ReturnsTheNearestHitOfTheMaskedLists) {
    const RayCase& c = GetParam();
    // A query takes one thing to ignore, so ignoreCrate wins if a row sets both flags. The pointer
    // is the same address a hit would report in hit.object.
    const void* ignore = c.ignoreCrate ? static_cast<const void*>(crate)
                         : c.ignoreTerrain ? static_cast<const void*>(&world->terrain)
                                           : nullptr;
    HitRecord hit;
    // Values no row expects, so a miss that wrote to the record would show.
    hit.point = Vector3{7.0f, 7.0f, 7.0f};
    hit.kind = 99;
    const bool found = Manager().RayQuery(Ray{c.origin, kDown}, c.mask, &hit, ignore, 3, 1);
    EXPECT_EQ(found, c.kind != 0);
    if (c.kind == 0) {
        // Left as it was.
        EXPECT_EQ(hit.kind, 99);
        EXPECT_TRUE(Near(Vector3{7.0f, 7.0f, 7.0f}, hit.point, 0.0f));
        return;
    }
    EXPECT_EQ(hit.kind, c.kind);
    EXPECT_NEAR(hit.point.z, c.z, 1e-3f);
    if (c.kind == kHitGenericObject) {
        EXPECT_EQ(hit.object, crate);
    }
    if (c.kind == kHitTerrain) {
        EXPECT_EQ(hit.object, &world->terrain);
    }
}

const int kObjectsAndGround = QueryMask::kGenericObjects | QueryMask::kTerrain;

// At (10, 10) the ray from z = 20 travels 18 to the crate's top and 20 to the ground, so the crate
// wins unless the mask or the ignore pointer takes it out. At (20, 20) it passes beside the crate
// and has only the ground to meet; ignoring that leaves nothing, hence kind 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayQueryCases,
    ::testing::Values(RayCase{"CrateBeforeGround", {10, 10, 20}, kObjectsAndGround, false, false, 3, 2.0f},
                      RayCase{"GroundBesideTheCrate", {20, 20, 20}, kObjectsAndGround, false, false, 4, 0.0f},
                      RayCase{"OnlyTheGroundAsked", {10, 10, 20}, QueryMask::kTerrain, false, false, 4, 0.0f},
                      RayCase{"IgnoredCrate", {10, 10, 20}, kObjectsAndGround, true, false, 4, 0.0f},
                      RayCase{"IgnoredTerrain", {20, 20, 20}, kObjectsAndGround, false, true, 0, 0.0f},
                      RayCase{"EmptyMask", {10, 10, 20}, 0, false, false, 0, 0.0f},
                      RayCase{"ListsWithNothingInThem", {10, 10, 20},
                              QueryMask::kSoldiers | QueryMask::kWeapons | QueryMask::kLooseParts, false, false, 0,
                              0.0f}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST_F(WorldQueries, SegmentStopsAtItsEnd) {
    HitRecord hit;
    // Ends at z = 5, still above the ground at 0 and clear of the crate: a ray along the same line
    // would hit, the segment must not.
    const LineSegment shortOne{Vector3{20, 20, 20}, Vector3{20, 20, 5}};
    EXPECT_FALSE(Manager().SegmentQuery(shortOne, kObjectsAndGround, &hit, nullptr, 3, 1));
    const LineSegment through{Vector3{10, 10, 20}, Vector3{10, 10, -5}};
    ASSERT_TRUE(Manager().SegmentQuery(through, kObjectsAndGround, &hit, nullptr, 3, 1));
    EXPECT_EQ(hit.kind, kHitGenericObject);
    EXPECT_NEAR(hit.point.z, 2.0f, 1e-3f);
    // A body test names the part it reached.
    EXPECT_EQ(hit.detailKind, kHitModelNode);
    ASSERT_NE(hit.detail, nullptr);
    // detail is an untyped pointer; detailKind tells what it may be cast to.
    EXPECT_EQ(static_cast<ModelNode*>(hit.detail)->name, "Root");
}

TEST_F(WorldQueries, GroundHitCarriesNoPartOfABodyFoundFarther) {
    // A crate buried below the ground: the segment meets the ground first,
    // then the crate's top face, which is tested first by list order.
    AddBoxObject(Vector3{-20.0f, -20.0f, -3.0f}, Vector3{1.0f, 1.0f, 1.0f});
    HitRecord hit;
    const LineSegment down{Vector3{-20, -20, 10}, Vector3{-20, -20, -10}};
    ASSERT_TRUE(Manager().SegmentQuery(down, kObjectsAndGround, &hit, nullptr, 3, 1));
    EXPECT_EQ(hit.kind, kHitTerrain);
    // The nearer ground hit has to replace the whole record; a detail left over from the crate
    // would pair the terrain with a body's node.
    EXPECT_EQ(hit.detail, nullptr);
    EXPECT_EQ(hit.detailKind, 0);
}

TEST_F(WorldQueries, EqualDistancesGoToTheListTestedFirst) {
    // The same crate listed as a static object is tested before the
    // generic objects and wins the tie.
    world->staticObjects.push_back(crate);
    HitRecord hit;
    ASSERT_TRUE(Manager().RayQuery(Ray{Vector3{10, 10, 20}, kDown},
                                   QueryMask::kGenericObjects | QueryMask::kStaticObjects, &hit, nullptr, 3, 1));
    EXPECT_EQ(hit.kind, kHitStaticObject);
    // With the static list masked out the same crate reports its other kind, so the kind comes
    // from the list searched and not from the object.
    ASSERT_TRUE(Manager().RayQuery(Ray{Vector3{10, 10, 20}, kDown}, QueryMask::kGenericObjects, &hit, nullptr, 3, 1));
    EXPECT_EQ(hit.kind, kHitGenericObject);
    world->staticObjects.clear();
}

// The cool and the burning part both lie at distance 1 from the first sphere, exactly the radius
// sum 0.5 + 0.5, so burnTime alone decides between them.
TEST_F(WorldQueries, ItemSearchSkipsPartsStillBurning) {
    CollisionInstance cool, burning, far;
    cool.sphereCentre = Vector3{1.0f, 0.0f, 0.0f};
    cool.sphereRadius = 0.5f;
    burning.sphereCentre = Vector3{0.0f, 1.0f, 0.0f};
    burning.sphereRadius = 0.5f;
    far.sphereCentre = Vector3{5.0f, 0.0f, 0.0f};
    far.sphereRadius = 0.5f;
    LooseBodyPart a, b, c;
    a.collision = &cool;
    a.burnTime = 0.0f;
    b.collision = &burning;
    b.burnTime = 0.5f;
    c.collision = &far;
    c.burnTime = 0.0f;
    // The index found is the place in this list, so the skipped burning part still counts as 0 and
    // the cool one is 1.
    world->groundParts = {&b, &a, &c};
    std::vector<ItemRef> found;
    Manager().FindItemsTouching(Sphere{Vector3{0, 0, 0}, 0.5f}, &found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].index, 1);
    EXPECT_EQ(found[0].kind, kItemRefLoosePart);
    // Touching exactly (distance equal to the radius sum) counts.
    found.clear();
    Manager().FindItemsTouching(Sphere{Vector3{4.0f, 0, 0}, 0.5f}, &found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].index, 2);
    // The list points at locals of this test, so it must be emptied before they go out of scope.
    world->groundParts.clear();
}

TEST_F(WorldQueries, WaterAsksTheWorldsQuads) {
    const Vector3 corners[4] = {{-5, -5, 2}, {5, -5, 2}, {5, 5, 2}, {-5, 5, 2}};
    world->AddWaterQuad(corners);
    float depth = 0.0f;
    EXPECT_TRUE(Manager().IsUnderWater(Vector3{0, 0, 0.5f}, &depth));
    // Surface height 2 less the point's 0.5.
    EXPECT_NEAR(depth, 1.5f, 1e-5f);
    EXPECT_FALSE(Manager().IsUnderWater(Vector3{0, 0, 2.0f}));  // at the surface
    EXPECT_FALSE(Manager().IsUnderWater(Vector3{5, 0, 0.0f}));  // on the edge
}

}  // namespace
