// Debug drawings of collision volumes over real models: the buggy's part
// boxes and spheres, and the terrain grid's triangles with their normals
// around a point on the test terrain's cliff.
#include <cmath>

#include "core/math/matrix.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "gfx/camera/camera.h"
#include "physics/collision_body.h"
#include "physics/collision_debug_draw.h"
#include "physics/collision_pools.h"
#include "physics/quad_grid.h"
#include "visual/visual_env.h"
#include "visual/visual_level.h"

namespace {

const char* const kBuggy = "data\\models\\vehicles\\buggy.mbm";
const char* const kTerrain = "data\\models\\terrain\\testhills.mbm";
const char* const kLitProgram = "tests\\visual\\shaders\\visual_lit";

void SetCamera(const Vector3& eye, const Vector3& target, float farDistance) {
    SetPerspective(0, 0, kScreenWidth, kScreenHeight, 0.1f, farDistance);
    Matrix4 view;
    Matrix4LookAt(&view, eye, target, Vector3{0.0f, 0.0f, 1.0f}, false, false);
    GfxSetViewMatrix(&view);
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetEnabled(kRenderCapDepthWrite, true);
}

PixelTest Drawn() { return Differs(kBackground, 12); }
// The boxes' translucent magenta over whatever lies below.
bool Magenta(const Rgb& p) { return p.r > p.g + 40 && p.b > p.g + 25; }
// Translucent yellow: red and green well above blue.
bool Yellowish(const Rgb& p) { return p.r > p.b + 30 && p.g > p.b + 30; }
bool Cyan(const Rgb& p) { return p.g > p.r + 60 && p.b > p.r + 60; }

class CollisionVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        CreateCollisionPools();
    }
    void TearDown() override {
        // Before the device and the node pool go with the environment.
        ReleaseCollisionDrawResources();
        DestroyCollisionPools();
        VisualTest::TearDown();
    }
};

TEST_F(CollisionVisualTest, PartBoxesAndSpheresOverTheBuggy) {
    Model buggy;
    ASSERT_TRUE(buggy.Load(kBuggy, false, false, true)) << "cannot load " << kBuggy;
    SetCamera(Vector3{5.0f, -6.0f, 3.5f}, Vector3{0.0f, 0.0f, 0.5f}, 50.0f);
    const Rect screen{0, 0, kScreenWidth, kScreenHeight};

    buggy.Draw(false);
    const Frame plain = Grab("model");
    const Rect model = Bounds(plain, screen, Drawn());
    ASSERT_FALSE(model.Empty()) << "the buggy is not drawn";
    EXPECT_EQ(Count(plain, screen, Magenta), 0) << "magenta before any box is drawn";

    CollisionBody body;
    ASSERT_TRUE(body.Create(buggy, "buggy.mbm", nullptr));
    ASSERT_TRUE(body.SyncWithNodes());
    ASSERT_TRUE(body.TransformRootBoxes());
    body.UpdateBoundingSphere();
    // Body, four wheels; the bare root and the seat marker carry none.
    ASSERT_NE(body.FindPartByNodeName("FLWheel"), nullptr);
    EXPECT_EQ(body.FindPartByNodeName("Seat"), nullptr);
    body.DrawBoxes();
    const Frame boxed = Grab("boxes");
    const Rect boxes = Bounds(boxed, screen, Magenta);
    ASSERT_FALSE(boxes.Empty()) << "no box drawn";
    EXPECT_GT(Count(boxed, screen, Magenta), model.w * model.h / 3) << "boxes cover little of the model "
                                                                   << ToString(boxes);
    // The boxes hug the parts: about the model's outline, a little larger.
    EXPECT_NEAR(boxes.x, model.x, 25) << ToString(boxes) << " around " << ToString(model);
    EXPECT_NEAR(boxes.Right(), model.Right(), 25) << ToString(boxes) << " around " << ToString(model);
    EXPECT_NEAR(boxes.y, model.y, 25) << ToString(boxes) << " around " << ToString(model);
    EXPECT_NEAR(boxes.Bottom(), model.Bottom(), 25) << ToString(boxes) << " around " << ToString(model);
    EXPECT_EQ(CountOutside(boxed, screen, Rect{model.x - 30, model.y - 30, model.w + 60, model.h + 60}, Magenta), 0);

    // The drawings leave their program in use; the model draws without one.
    ClearScreen();
    GfxUnbindShaderProgram();
    buggy.Draw(false);
    body.DrawBoundingSphere();
    const Frame sphere = Grab("body_sphere");
    const Rect ball = Bounds(sphere, screen, Yellowish);
    ASSERT_FALSE(ball.Empty()) << "no body sphere drawn";
    // Round, and around the whole buggy.
    EXPECT_NEAR(double(ball.w) / ball.h, 1.0, 0.2) << ToString(ball);
    EXPECT_LE(ball.x, model.x) << ToString(ball) << " around " << ToString(model);
    EXPECT_GE(ball.Right(), model.Right()) << ToString(ball) << " around " << ToString(model);
    EXPECT_LE(ball.y, model.y) << ToString(ball) << " around " << ToString(model);

    // The part spheres are dark and translucent: the wheels darken.
    ClearScreen();
    GfxUnbindShaderProgram();
    buggy.Draw(false);
    body.DrawSpheres();
    const Frame parts = Grab("part_spheres");
    EXPECT_LT(Luma(Mean(parts, model)), Luma(Mean(plain, model))) << "part spheres do not darken the buggy";
    body.Release();
}

TEST_F(CollisionVisualTest, TerrainGridAroundAPointOnTheCliff) {
    Model terrain;
    ASSERT_TRUE(terrain.Load(kTerrain, false, false, true)) << "cannot load " << kTerrain;
    ModelNode* land = terrain.FindNode("Land");
    ASSERT_NE(land, nullptr);
    const MeshData& shape = *land->mesh.shared;
    ASSERT_FALSE(shape.shapeIndices.empty());
    QuadGrid grid;
    ASSERT_TRUE(grid.LoadOrBuild(shape.shapePositions, shape.shapeIndices, "testhills", -64, -64, 64, 64));

    const Vector3 point{22.0f, 18.0f, 0.0f};  // on the cliff, x + y = 40
    // From the low side, looking across the cliff.
    const Vector3 kEye{4.0f, -10.0f, 16.0f}, kTarget{22.0f, 18.0f, 4.0f};
    SetCamera(kEye, kTarget, 300.0f);
    ShaderProgram lit;
    ASSERT_TRUE(lit.Load(kLitProgram, "")) << "the vertex-lit program does not compile";
    const float lightDir[3] = {-0.8f, -0.2f, -0.55f}, colour[3] = {0.6f, 0.62f, 0.5f}, ambient[3] = {0.2f, 0.22f, 0.2f};
    lit.Use();
    lit.SetUniform3fv("lightDir", lightDir);
    lit.SetUniform3fv("lightColour", colour);
    lit.SetUniform3fv("ambient", ambient);
    GfxUnbindTexture(0);
    terrain.Draw(false);
    const Rect screen{0, 0, kScreenWidth, kScreenHeight};
    const Frame ground = Grab("terrain");
    EXPECT_GT(Share(ground, screen, Drawn()), 0.5) << "the terrain does not fill the view";
    EXPECT_EQ(Count(ground, screen, Yellowish), 0);

    grid.DrawDebug(point.x, point.y, 6.0f);
    const Frame overlay = Grab("grid");
    const Rect yellow = Bounds(overlay, screen, Yellowish);
    ASSERT_FALSE(yellow.Empty()) << "no grid triangle drawn";
    EXPECT_GT(Count(overlay, screen, Cyan), 30) << "no normal lines";
    // Around the point's place on screen, and only there.
    Vector3 at;
    float height = 0;
    for (const Vector3& v : grid.land.vertices)
        if (std::fabs(v.x - point.x) < 1.01f && std::fabs(v.y - point.y) < 1.01f) height = v.z;
    ASSERT_TRUE(ProjectToScreen(kEye, kTarget, Vector3{point.x, point.y, height}, &at));
    EXPECT_TRUE(yellow.Contains(int(at.x), int(at.y))) << ToString(yellow) << " misses " << at.x << "," << at.y << " height " << height;
    EXPECT_LT(yellow.w, kScreenWidth / 2) << ToString(yellow);
    EXPECT_GT(Count(overlay, yellow, Yellowish), yellow.w * yellow.h / 5) << ToString(yellow);

    // A terrain segment's collision box over the same ground.
    CollisionInstance segment;
    ASSERT_TRUE(segment.Init(land->mesh, nullptr, false, terrain.shared->randomId));
    segment.TransformAll();
    ClearScreen();
    lit.Use();
    terrain.Draw(false);
    segment.DrawBox();
    const Frame boxed = Grab("segment_box");
    EXPECT_GT(Share(boxed, screen, Magenta), 0.3) << "the segment's box does not tint the view";
    segment.Release();
    GfxUnbindShaderProgram();
}

}  // namespace
