// Grass: the scatter over dry grass ground, the budgeted fading around the
// camera, and the two crossed passes that draw the tufts.
#include <cmath>
#include <fstream>

#include "core/math/random.h"
#include "gfx/camera/spring_camera.h"
#include "gfx_null/null_backend.h"
#include "physics/collision_tests.h"
#include "physics/hit_record.h"
#include "platform/files.h"
#include "scene/lighting_manager.h"
#include "scene/scene_test_support.h"
#include "scene/terrain_fixture.h"

namespace {

// Exercises the grass of a Terrain from scatter to draw calls, with a seeded random stream so that
// placement can be compared exactly. ScatterGrass fills `tufts`; UpdateGrass then scans that array
// a few entries at a time from `scanCursor`, lists those near the camera in `activeTufts`, and
// walks that list to change fades. RenderGrass turns the listed tufts into vertices. A camera has
// to be current before the tests that fade or draw tufts call UpdateGrass, since distance from it
// decides what is listed.
const char* const kModel = "data\\models\\land\\meadow.mbm";

class GrassTest : public SceneTest {
protected:
    // A flat square of grass with the given tufts in place of a scatter.
    void FlatWithTufts(Terrain& t, const std::vector<Vector3>& at) {
        MakeHeightFieldTerrain(t, -400, -400, 800, 8, 2, FlatGround, 0.375f);
        // Loading may leave scattered tufts, a list and cursors behind. They are reset together,
        // because after the clear the walk cursor has to be the end of the now empty list and the
        // scan has to start from index 0.
        t.tufts.clear();
        t.activeTufts.clear();
        t.walkCursor = t.activeTufts.end();
        t.scanCursor = 0;
        t.tufts.reserve(at.size());
        // The order is position, yaw, scale, fade: each tuft starts invisible and has to be faded
        // in by UpdateGrass.
        for (const Vector3& p : at) t.tufts.push_back(GrassTuft{p, 1.0f, 0.8f, 0.0f});
    }
    void CameraAt(float x, float y) {
        camera = std::make_unique<SpringCamera>(Vector3{x, y, 2}, Vector3{x + 10, y, 2}, Vector3{0, 0, 1});
        camera->MakeCurrent(nullptr, false);
    }
    // Held by the fixture so that the current camera outlives CameraAt and stays valid during the
    // updates that follow.
    std::unique_ptr<SpringCamera> camera;
};

TEST_F(GrassTest, TuftsGrowOnlyOnDryGrassGround) {
    WriteTerrainModel(kModel, 160, 40, Hills, GrassWestRockEast);
    FakeWorld world;
    Terrain t(&world);
    RandomSeed(5);
    ASSERT_TRUE(t.Load(kModel));
    // 25600 square units x 0.023 gives 588 attempts after truncation. With half the ground rock,
    // the bounds below accept 206 to 351 tufts.
    const size_t attempts = size_t(160 * 160 * 0.023f);
    // Grass covers the western half.
    EXPECT_GT(t.tufts.size(), attempts * 35 / 100);
    EXPECT_LT(t.tufts.size(), attempts * 60 / 100);
    // Room for every attempt is reserved up front, so adding tufts never moves the ones already
    // stored.
    EXPECT_EQ(t.tufts.capacity(), attempts);
    for (const GrassTuft& tuft : t.tufts) {
        EXPECT_LT(tuft.position.x, 4.0f) << "a tuft on rock";
        const float m = t.SampleGroundMaterial(tuft.position.x, tuft.position.y);
        EXPECT_GE(m, 0.25f);
        EXPECT_LE(m, 0.5f);
        float z = 0;
        ASSERT_TRUE(t.GetHeightAt(tuft.position.x, tuft.position.y, &z, nullptr, nullptr));
        EXPECT_NEAR(tuft.position.z, z, 1e-3f) << "a tuft off the ground";
        EXPECT_GE(tuft.yaw, 0.0f);
        EXPECT_LE(tuft.yaw, 6.2831855f);
        EXPECT_GE(tuft.scale, 0.7f);
        EXPECT_LE(tuft.scale, 1.0f);
        EXPECT_EQ(tuft.fade, 0.0f);
    }
    EXPECT_LE(t.grassTime, 0.0f);
    EXPECT_GE(t.grassTime, -200.0f);
    EXPECT_LE(t.grassPhase, 0.0f);
    // The same draws give the same meadow.
    RandomSeed(9);
    t.ScatterGrass();
    const std::vector<GrassTuft> first = t.tufts;
    RandomSeed(9);
    t.ScatterGrass();
    ASSERT_EQ(t.tufts.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(t.tufts[i].yaw, first[i].yaw);
    // Exactly the meadow of the plain steps, in their order: draw x and y,
    // cast straight down (one segment under such a ray) through its box
    // tree, keep grass ground above water, draw yaw and scale.
    world.waterLevel = 2.0f;
    RandomSeed(9);
    // ScatterGrass takes two draws before its first tuft. Without discarding them here, every
    // later x, y, yaw and scale would come from the wrong place in the stream.
    RandomUnit();
    RandomUnit();
    std::vector<GrassTuft> plain;
    for (size_t i = 0; i < attempts; ++i) {
        const float x = RandomUnit() * t.sizeX + t.minX, y = RandomUnit() * t.sizeY + t.minY;
        const int s = t.GetCellSegment(x, y);
        HitRecord hit;
        // The segment test comes first because a negative index must not reach `segmentCollision`.
        // A rejected attempt has used two draws, an accepted one uses four, so drawing yaw or
        // scale any earlier would shift all tufts after the first rejection.
        if (s < 0 || !IntersectRayCollisionInstance(Ray{{x, y, 1000}, {0, 0, -1}}, &t.segmentCollision[size_t(s)],
                                                    &hit, 2, 1))
            continue;
        const float m = t.SampleGroundMaterial(hit.point.x, hit.point.y);
        if (!(m >= 0.25f && m <= 0.5f) || world.IsUnderWater(hit.point, nullptr)) continue;
        const float yaw = RandomUnit() * 6.2831855f;
        plain.push_back(GrassTuft{hit.point, yaw, RandomUnit() * 0.3f + 0.7f, 0.0f});
    }
    RandomSeed(9);
    t.ScatterGrass();
    ASSERT_EQ(t.tufts.size(), plain.size());
    ASSERT_LT(plain.size(), first.size()) << "some tufts under water";
    for (size_t i = 0; i < plain.size(); ++i) {
        const GrassTuft& a = t.tufts[i];
        const GrassTuft& b = plain[i];
        // Compared without tolerance: both sides must do the same arithmetic on the same draws.
        EXPECT_TRUE(a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
                    a.yaw == b.yaw && a.scale == b.scale)
            << i;
    }
    // Under water, nothing grows.
    world.waterLevel = 1000.0f;
    t.ScatterGrass();
    EXPECT_TRUE(t.tufts.empty());
    // Without segments neither.
    Terrain empty(&world);
    empty.ScatterGrass();
    EXPECT_TRUE(empty.tufts.empty());
}

TEST_F(GrassTest, TuftsFadeInAndOutAroundTheCamera) {
    // Tufts around (0, 0): thinning values fmod(|x + y + z|, 0.1) of 0.005
    // (shown at mid range) and 0.05 (not).
    struct Case {
        // The second case would fail the thinning test at mid range, and the last would pass it,
        // so these two show that distance alone decides there.
        Vector3 at;
        bool shown;
        const char* what;
    } const cases[] = {
        {{50, 0, 0.003f}, true, "near: always shown"},
        {{99, 0, 0.05f}, true, "just inside 100"},
        {{150, 0, 0.005f}, true, "mid range, passes the thinning test"},
        {{150, 0, 0.05f}, false, "mid range, fails the thinning test"},
        {{0, 250, 0.005f}, false, "beyond 200"},
    };
    for (const Case& c : cases) {
        Terrain t(nullptr);
        FlatWithTufts(t, {c.at});
        CameraAt(0, 0);
        for (int i = 0; i < 3; ++i) t.UpdateGrass(1.0f);
        EXPECT_EQ(t.tufts[0].fade, c.shown ? 1.0f : 0.0f) << c.what;
        EXPECT_EQ(t.activeTufts.size(), c.shown ? 1u : 0u) << c.what;
    }
}

TEST_F(GrassTest, FadingIsBudgetedAndDropsFarTufts) {
    Terrain t(nullptr);
    std::vector<Vector3> field;
    // Eight to a row, 5 apart: the last tuft is at (35, 20), about 40 from the origin, so the
    // whole field is within the always shown range.
    for (int i = 0; i < 40; ++i) field.push_back(Vector3{float(i % 8) * 5, float(i / 8) * 5, 0});
    FlatWithTufts(t, field);
    CameraAt(0, 0);
    // dt 0: the scan still takes ten tufts a frame, the walk changes no fade.
    t.UpdateGrass(0.0f);
    EXPECT_EQ(t.scanCursor, 10);
    EXPECT_EQ(t.activeTufts.size(), 10u);
    for (const GrassTuft& tuft : t.tufts) EXPECT_EQ(tuft.fade, 0.0f);
    t.UpdateGrass(0.0f);
    EXPECT_EQ(t.activeTufts.size(), 20u);
    // A second of play brings all in: each visit steps a whole fade.
    t.UpdateGrass(1.0f);
    t.UpdateGrass(1.0f);
    EXPECT_EQ(t.activeTufts.size(), 40u);
    for (const GrassTuft& tuft : t.tufts) EXPECT_EQ(tuft.fade, 1.0f);
    // 200..300 away: fading out, still listed; a short step moves each
    // fade by dt x active / visits.
    CameraAt(250, 0);
    // All 40 are visited, so the step is 0.1 x 40 / 40 = 0.1 and each fade goes from 1.0 to 0.9.
    t.UpdateGrass(0.1f);
    for (const GrassTuft& tuft : t.tufts) EXPECT_NEAR(tuft.fade, 0.9f, 1e-5f);
    EXPECT_EQ(t.activeTufts.size(), 40u);
    // Beyond 300: dropped at once.
    CameraAt(1000, 1000);
    for (int i = 0; i < 4; ++i) t.UpdateGrass(0.1f);
    EXPECT_TRUE(t.activeTufts.empty());
    // Four ordinary steps of 0.1 would have left 0.5, so a fade of 0 shows that dropping a tuft
    // also resets it.
    for (const GrassTuft& tuft : t.tufts) EXPECT_EQ(tuft.fade, 0.0f);
    // An empty list walks nothing.
    t.UpdateGrass(1.0f);
    EXPECT_TRUE(t.activeTufts.empty());
}

TEST_F(GrassTest, TheWindAdvancesWithTheGusts) {
    Terrain t(nullptr);
    FlatWithTufts(t, {});
    // Fixed values replace the random start, so the result can be worked out.
    t.grassTime = -10.0f;
    t.grassPhase = 1.0f;
    t.UpdateGrass(0.5f);
    EXPECT_FLOAT_EQ(t.grassPhase, 1.5f);
    // The phase advances first and its new value sets the speed: sin(1.5) x 0.5 + 0.8 is about
    // 1.299, so half a second moves the time from -10 to about -9.35. The speed stays between 0.3
    // and 1.3, so the wind never runs backwards.
    EXPECT_FLOAT_EQ(t.grassTime, -10.0f + (std::sin(1.5f) * 0.5f + 0.8f) * 0.5f);
}

TEST_F(GrassTest, TwoCrossedPassesOfSixVerticesATuft) {
    FakeWorld world;
    LightingManager lighting(&world);
    world.lighting = &lighting;
    lighting.Update(0.0f);
    Terrain t(&world);
    FlatWithTufts(t, {{10, 0, 1}, {20, 5, 2}});
    CameraAt(0, 0);
    t.UpdateGrass(1.0f);
    // Set after the update, which would otherwise change it; two different fades show that each
    // tuft carries its own alpha.
    t.tufts[1].fade = 0.5f;
    ASSERT_EQ(t.activeTufts.size(), 2u);
    std::ofstream(HostPath("grass.glsl_v")) << "void main() {}\n";
    ASSERT_TRUE(t.grassShader.Load("grass", ""));
    NullClearLog();
    t.RenderGrass();
    const std::vector<NullDrawCall>& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 2u);
    // A uniform keeps the last value set, so this is the second pass, turned a quarter circle from
    // the first.
    EXPECT_FLOAT_EQ(NullGetUniform(t.grassShader, "angExtra").at(0), 1.5707964f);
    EXPECT_FLOAT_EQ(NullGetUniform(t.grassShader, "time").at(0), t.grassTime);
    EXPECT_FALSE(NullGetUniform(t.grassShader, "light0Clr").empty()) << "grass is lit like the ground";
    EXPECT_EQ(GfxGetCullMode(), kCullNone);
    for (const NullDrawCall& call : calls) {
        EXPECT_EQ(call.primitive, kPrimitiveTriangles);
        ASSERT_EQ(call.vertices.size(), 12u);
        EXPECT_EQ(call.program, &t.grassShader);
        // Each row is u, v and height in units of scale; v is 1 at the ground and 0 at the top.
        // The two triangles share the diagonal from (1, 0) to (0, 1).
        const float corners[6][3] = {{1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 0, 1}, {0, 1, 0}, {0, 0, 1}};
        for (int tuft = 0; tuft < 2; ++tuft)
            for (int k = 0; k < 6; ++k) {
                const NullVertex& v = call.vertices[tuft * 6 + k];
                const GrassTuft& g = t.tufts[tuft];
                // All six vertices stand on the tuft's root in x and y, so the quad has no width
                // here: spreading it is left to the shader, which gets the side in u and the yaw
                // in the third coordinate.
                EXPECT_EQ(v.position.x, g.position.x);
                EXPECT_EQ(v.position.y, g.position.y);
                EXPECT_FLOAT_EQ(v.position.z, g.position.z + corners[k][2] * g.scale);
                EXPECT_EQ(v.texCoord[0], corners[k][0]);
                EXPECT_EQ(v.texCoord[1], corners[k][1]);
                EXPECT_EQ(v.texCoord[2], g.yaw);
                // Alpha is the top byte. A fade of 0.5 gives 127.5, and the tolerance accepts
                // rounding either way.
                EXPECT_NEAR(double(v.colour >> 24), g.fade * 255.0, 1.0);
            }
    }
}

}  // namespace
