// Shadows: the blob geometry (axes, corners, placement on the ground), the
// casters of each mode, the draw of the blobs and the stencil states of the
// volume pass, read back from the recording renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/models/model_node.h"
#include "platform/renderer.h"
#include "gfx_null/null_backend.h"
#include "physics/collision_body.h"
#include "scene/lighting_manager.h"
#include "scene/scene_test_support.h"
#include "scene/shadows/shadow_manager.h"
#include "scene/terrain.h"
#include "scene/terrain_fixture.h"
#include "support/source_tree.h"

namespace {

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }
Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
// Divides by the length without a check, so a zero vector would come out as NaN; the callers here
// pass vectors with at least one part that isn't zero.
Vector3 Unit(float x, float y, float z) {
    const float l = std::sqrt(x * x + y * y + z * z);
    return Vector3{x / l, y / l, z / l};
}

// Stands in for the game world as the source of casters. A test fills a list through List(), and
// the shadow manager gets a copy of it through GatherShadowCasters when it updates.
class CasterWorld : public FakeWorld {
public:
    void GatherShadowCasters(ShadowCasterList list, std::vector<ShadowCaster>& out) override {
        // The list's enum value is the array index, so the values have to stay within 0 to 5 for
        // the six slots of casters.
        const auto& from = casters[static_cast<int>(list)];
        // Appends and leaves what is already in out, so a caller can gather several lists into one
        // vector.
        out.insert(out.end(), from.begin(), from.end());
    }
    std::vector<ShadowCaster>& List(ShadowCasterList list) { return casters[static_cast<int>(list)]; }
    std::vector<ShadowCaster> casters[6];
};

// Records the states the volume pass draws the scene with.
class RecordingScene : public ShadowCasterScene {
public:
    // Takes a snapshot in the middle of the pass. The manager puts its states back before Render
    // returns, so a test that looked at the renderer afterwards would miss them.
    void RenderScene(int ignored, bool toPostTarget, bool shadowPass) override {
        ++calls;
        shadowPassArg = shadowPass;
        toPost = toPostTarget;
        colourWrite = GfxIsEnabled(kRenderCapColourWrite);
        depthWrite = GfxIsEnabled(kRenderCapDepthWrite);
        stencil = GfxIsEnabled(kRenderCapStencil);
        twoSided = GfxIsEnabled(kRenderCapTwoSidedStencil);
        cull = GfxGetCullMode();
        stencilFunc = GfxGetStencilFunc();
        frontPass = GfxGetStencilPassOp(false);
        backPass = GfxGetStencilPassOp(true);
        frontFail = GfxGetStencilFailOp(false);
        frontDepthFail = GfxGetStencilDepthFailOp(false);
        backDepthFail = GfxGetStencilDepthFailOp(true);
        program = g_CurrentShaderProgram;
    }
    int calls = 0;
    // The defaults from here on are the opposite of what the stencil test expects, for example
    // colour write on and cull back. A field that RenderScene didn't fill would therefore fail
    // that test.
    bool shadowPassArg = false, toPost = true;
    bool colourWrite = true, depthWrite = true, stencil = false, twoSided = false;
    CullMode cull = kCullBack;
    CompareFunc stencilFunc = kCompareNever;
    StencilOp frontPass = kStencilKeep, backPass = kStencilKeep, frontFail = kStencilZero,
              frontDepthFail = kStencilZero, backDepthFail = kStencilZero;
    const ShaderProgram* program = nullptr;
};

// A plane that rises 0.3 per unit of x and 0.2 per unit of y, so its upward normal is (-0.3, -0.2,
// 1) made unit length. At (40, 60) it is 12 + 12 = 24 high.
float Tilted(float x, float y) { return 0.3f * x + 0.2f * y; }

class ShadowTest : public SceneTest {
protected:
    void SetUp() override {
        // Has to come first: it sets up the scratch working folder, and the relative paths that
        // Copy writes to are resolved against that folder.
        SceneTest::SetUp();
        for (const char* file : {"data/particles/shadow0.png", "data/shaders/simple_pct.glsl_v",
                                 "data/shaders/shadow_extrude.glsl_v", "data/shaders/glsl_base.glsl"})
            Copy(file);
        m_terrain = std::make_unique<Terrain>(&m_world);
        MakeHeightFieldTerrain(*m_terrain, 0.0f, 0.0f, 100.0f, 32, 4, FlatGround, 0.375f);
        m_world.terrain = m_terrain.get();
        m_lighting = std::make_unique<LightingManager>(nullptr);
        // Sun and moon differ in x, y and z, so the light position handed to the volume program
        // tells which of the two was chosen. The z of each direction also sets how dark the shadow
        // gets.
        m_lighting->sun.position = Vector3{300.0f, 100.0f, 400.0f};
        m_lighting->sun.direction = Unit(-0.6f, -0.2f, -0.64f);
        m_lighting->moon.position = Vector3{-300.0f, 0.0f, 200.0f};
        m_lighting->moon.direction = Unit(0.8f, 0.0f, -0.36f);
        m_shadows = std::make_unique<ShadowManager>(&m_world, m_lighting.get(), &m_scene);
        NullClearLog();
    }
    void TearDown() override {
        // The manager goes first because it was given pointers to the lighting, the world and the
        // scene. The nodes and the terrain, which the world's lists and its terrain pointer lead
        // to, follow once nothing can read them through it.
        m_shadows.reset();
        m_lighting.reset();
        for (ModelNode* node : m_nodes) FreeModelNode(node);
        m_world.terrain = nullptr;
        m_terrain.reset();
        SceneTest::TearDown();
    }
    // The same relative path is read in the source tree and written in the working folder. A
    // failed ASSERT returns from Copy only, so SetUp marks the test as failed and still goes on to
    // the next file.
    void Copy(const std::string& relative) {
        const std::string source = SourceTreeFile(relative);
        ASSERT_FALSE(source.empty()) << relative;
        std::filesystem::create_directories(std::filesystem::path(relative).parent_path());
        std::string why;
        ASSERT_TRUE(CopyPath(source, relative, &why)) << why;
    }
    // A root at p with children at the given offsets.
    ModelNode* Body(const Vector3& p, const std::vector<Vector3>& children) {
        ModelNode* root = AllocModelNode();
        root->SetPosition(p, true);
        for (const Vector3& offset : children) {
            ModelNode* child = AllocModelNode();
            child->SetPosition(offset, true);
            root->AddChild(child);
        }
        // Only the root is remembered, so TearDown gives the children back through it. Their
        // positions are offsets from the root: a child at (1, 0, 0) under a root at (60, 60, 1)
        // stands at (61, 60, 1).
        m_nodes.push_back(root);
        return root;
    }
    // Sets the mode and then builds the shadows for it. Render reads the mode again by itself, so
    // a test may change the setting in between and draw what another mode has built.
    void Update(int mode) {
        g_Settings.shadowMode = mode;
        m_shadows->Update(0.016f);
    }

    CasterWorld m_world;
    RecordingScene m_scene;
    std::unique_ptr<Terrain> m_terrain;
    std::unique_ptr<LightingManager> m_lighting;
    std::unique_ptr<ShadowManager> m_shadows;
    std::vector<ModelNode*> m_nodes;
};

// --- Geometry ---------------------------------------------------------------------

TEST(ShadowGeometry, BlobSidesLieInTheGroundAtRightAnglesWithTheFixedOrientation) {
    const Vector3 a = ShadowBlobOrientation();
    EXPECT_NEAR(1.0f, Length(a), 1e-6f);
    EXPECT_NEAR(a.x, a.y, 1e-7f);
    EXPECT_NEAR(a.y, a.z, 1e-7f);
    // None of these is parallel to the orientation A. There A x n would shrink to zero, and the
    // checks in the loop would pass on two empty vectors.
    const Vector3 normals[] = {{0, 0, 1}, Unit(0.3f, 0.0f, 1.0f), Unit(-0.2f, 0.5f, 0.8f), Unit(0.7f, 0.7f, 0.2f)};
    for (const Vector3& n : normals) {
        Vector3 u, v;
        ShadowBlobAxes(n, &u, &v);
        EXPECT_NEAR(0.0f, Dot(u, n), 1e-5f);
        EXPECT_NEAR(0.0f, Dot(v, n), 1e-5f);
        EXPECT_NEAR(0.0f, Dot(u, v), 1e-5f);
        EXPECT_NEAR(0.0f, Dot(u, a), 1e-5f);  // u = A x n
        EXPECT_NEAR(Length(u), Length(v), 1e-5f);  // n is unit: |u x n| = |u|
    }
    Vector3 u, v;
    ShadowBlobAxes(Vector3{0, 0, 1}, &u, &v);
    // The orientation has three equal parts, each 1/sqrt(3) in size. Crossed with (0, 0, 1) only x
    // and y count, which gives sqrt(1/3 + 1/3) = 0.816.
    EXPECT_NEAR(std::sqrt(2.0f / 3.0f), Length(u), 1e-5f);  // "about 0.82" on level ground
}

TEST(ShadowGeometry, BlobQuadIsTwoTrianglesOverTheFourCornersWithTheirTextureCorners) {
    // The axes are half sides: the quad reaches from 10 - 2 to 10 + 2 in x and from 20 - 3 to 20 +
    // 3 in y. A texture coordinate is 0 on the minus side of its axis and 1 on the plus side.
    const ShadowBlob blob{{10, 20, 1}, {2, 0, 0}, {0, 3, 0}, 0.4f};
    Vector3 p[6];
    float uv[6][2];
    ShadowBlobCorners(blob, p, uv);
    struct Corner {
        Vector3 position;
        float u, v;
    } const expected[6] = {{{8, 17, 1}, 0, 0}, {{12, 17, 1}, 1, 0}, {{8, 23, 1}, 0, 1},
                           {{8, 23, 1}, 0, 1}, {{12, 17, 1}, 1, 0}, {{12, 23, 1}, 1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Near(expected[i].position, p[i], 1e-5f)) << i;
        EXPECT_EQ(expected[i].u, uv[i][0]) << i;
        EXPECT_EQ(expected[i].v, uv[i][1]) << i;
    }
    // Both triangles wind the same way: no half of the quad is culled alone.
    auto cross = [&](int a) {
        const Vector3 e1 = Sub(p[a + 1], p[a]), e2 = Sub(p[a + 2], p[a]);
        return e1.x * e2.y - e1.y * e2.x;
    };
    // Worked out, the first triangle has the edges (4, 0) and (0, 6) and gives 24; the second has
    // (4, -6) and (4, 0) and gives 24 as well. Opposite windings would make the product negative.
    EXPECT_GT(cross(0) * cross(3), 0.0f);
}

// --- Blobs of modes 1 and 2 -----------------------------------------------------------------

TEST_F(ShadowTest, ModeOneBlobsLivingSoldiersAndVehiclesOnTheGround) {
    m_world.List(ShadowCasterList::Soldiers) = {{{10, 10, 5}, 100.0f}, {{20, 20, 0}, 0.0f}, {{30, 30, 1}, -5.0f},
                                                {{150, 10, 0}, 50.0f}};  // dead, dead, off the terrain
    m_world.List(ShadowCasterList::Vehicles) = {{{50, 50, 2}, 1.0f}};
    Update(1);
    ASSERT_EQ(2u, m_shadows->blobs.size());
    const ShadowBlob& soldier = m_shadows->blobs[0];
    const ShadowBlob& vehicle = m_shadows->blobs[1];
    // The soldier is at height 5, yet his blob lies at 0.1: the blob is put on the ground below
    // the caster and lifted a little along the normal, which keeps it clear of the surface.
    EXPECT_TRUE(Near(Vector3{10, 10, 0.1f}, soldier.centre, 1e-4f));
    EXPECT_TRUE(Near(Vector3{50, 50, 0.1f}, vehicle.centre, 1e-4f));
    EXPECT_FLOAT_EQ(0.4f, soldier.alpha);
    EXPECT_FLOAT_EQ(0.4f, vehicle.alpha);
    // On level ground both blobs start from the same u and v, so the ratios compare the sizes
    // alone: a vehicle's blob is twice a soldier's along u and four times along v.
    EXPECT_NEAR(2.0f * Length(soldier.axisU), Length(vehicle.axisU), 1e-5f);
    EXPECT_NEAR(4.0f * Length(soldier.axisV), Length(vehicle.axisV), 1e-5f);
    // Circles are gathered for mode 2. Mode 1 makes its blobs straight from the caster positions.
    EXPECT_TRUE(m_shadows->circles.empty());
}

TEST_F(ShadowTest, BlobsFollowTheSlopeOfTheGroundTheyLieOn) {
    // Rebuilds the terrain object from SetUp in place, so the pointer that the world holds stays
    // good.
    MakeHeightFieldTerrain(*m_terrain, 0.0f, 0.0f, 100.0f, 32, 4, Tilted, 0.375f);
    m_world.List(ShadowCasterList::Soldiers) = {{{40, 60, 50}, 10.0f}};
    Update(1);
    ASSERT_EQ(1u, m_shadows->blobs.size());
    const ShadowBlob& blob = m_shadows->blobs[0];
    const Vector3 n = Unit(-0.3f, -0.2f, 1.0f);
    const Vector3 ground{40, 60, Tilted(40, 60)};
    // The ground is at 24 here although the caster stands at 50. The lift of 0.1 goes along the
    // normal and not straight up, so x and y shift too; n.z is 1 / sqrt(1.13) = 0.941.
    EXPECT_TRUE(Near(Vector3{ground.x + 0.1f * n.x, ground.y + 0.1f * n.y, ground.z + 0.1f * n.z}, blob.centre, 1e-3f));
    EXPECT_NEAR(0.0f, Dot(blob.axisU, n), 1e-4f);
    EXPECT_NEAR(0.0f, Dot(blob.axisV, n), 1e-4f);
    // Every corner just above the slope: 0.1 along the normal is 0.1 / n.z upright.
    Vector3 corners[6];
    float uv[6][2];
    ShadowBlobCorners(blob, corners, uv);
    for (const Vector3& c : corners) EXPECT_NEAR(0.1f / n.z, c.z - Tilted(c.x, c.y), 2e-3f);
}

TEST_F(ShadowTest, ModeTwoBlobsGrowWithHeightAboveTheGround) {
    // The expected sizes fit 0.325 * sqrt(1 + height): the root is 1, 2 and 3 for heights 0, 3 and
    // 8, giving 0.325, 0.65 and 0.975.
    struct Case {
        float height;
        float halfExtent;  // times |u|
    } const cases[] = {{0.0f, 0.325f}, {3.0f, 0.65f}, {8.0f, 0.975f}};
    for (const Case& c : cases) {
        // Assigning replaces the caster of the previous turn, so there is one blob each time. The
        // older bodies stay in m_nodes until TearDown.
        m_world.List(ShadowCasterList::SoldierScraps) = {{{}, 1.0f, Body(Vector3{30, 40, c.height}, {})}};
        Update(2);
        ASSERT_EQ(1u, m_shadows->blobs.size()) << c.height;
        const ShadowBlob& blob = m_shadows->blobs[0];
        Vector3 u, v;
        ShadowBlobAxes(Vector3{0, 0, 1}, &u, &v);
        EXPECT_NEAR(c.halfExtent * Length(u), Length(blob.axisU), 1e-4f) << c.height;
        EXPECT_NEAR(c.halfExtent * Length(v), Length(blob.axisV), 1e-4f) << c.height;
        // Mode 2 lifts its blobs by 0.07, not by the 0.1 of mode 1, and draws them at half the
        // alpha, 0.2 against 0.4.
        EXPECT_TRUE(Near(Vector3{30, 40, 0.07f}, blob.centre, 1e-4f));
        EXPECT_FLOAT_EQ(0.2f, blob.alpha);
    }
}

TEST_F(ShadowTest, ModeTwoCastersComeInTheirOrderWithTheirSizes) {
    // noBody keeps its defaults, without parts or a sphere of its own. It must give no circle, the
    // same as an object whose body pointer is null.
    CollisionBody plain, noBody;
    plain.sphereCentre = Vector3{70, 70, 1};
    plain.sphereRadius = 2.0f;
    CollisionBody parted;
    CollisionPart rootPart, childPart;
    childPart.sphereCentre = Vector3{80, 80, 0.5f};
    childPart.sphereRadius = 1.0f;
    rootPart.children.push_back(&childPart);
    parted.root = &rootPart;
    // A decoy: while a body has parts its own sphere must not be used. If it were, the circle
    // would have a radius of 8.1 and not 0.9.
    parted.sphereRadius = 9.0f;

    // The lists are filled in another order than the one expected below, so the order of the
    // circles can come only from CollectCircles. Vehicles are filled first and expected last.
    m_world.List(ShadowCasterList::Vehicles) = {{{60, 60, 0}, 1.0f, Body(Vector3{60, 60, 1}, {{1, 0, 0}})}};
    m_world.List(ShadowCasterList::Soldiers) = {
        {{10, 10, 0}, 1.0f, Body(Vector3{10, 10, 1}, {{0, 0, 1}, {0, 0, 2}})}};
    m_world.List(ShadowCasterList::SoldierScraps) = {{{}, 1.0f, Body(Vector3{20, 20, 0.5f}, {})}};
    m_world.List(ShadowCasterList::CarriedWeapons) = {{{11, 10, 1.5f}}};
    m_world.List(ShadowCasterList::Weapons) = {{{40, 40, 0.2f}}};
    m_world.List(ShadowCasterList::Objects) = {{{}, 1, nullptr, &parted}, {{}, 1, nullptr, &plain},
                                               {{}, 1, nullptr, &noBody}, {{}, 1, nullptr, nullptr}};
    m_shadows->CollectCircles();
    parted.root = nullptr;  // the parts are on the stack, not the pool

    // An object's circle is its sphere raised by 0.3 and shrunk to 0.9 of its radius: centre
    // height 1 and radius 2 become 1.3 and 1.8, and 0.5 and 1 become 0.8 and 0.9.
    struct Expected {
        Vector3 centre;
        float radius;
    } const expected[] = {
        {{10, 10, 1.5f}, 0.325f}, {{10, 10, 2.5f}, 0.325f},  // soldier nodes, 0.5 lower, root left out
        {{20, 20, 0.5f}, 0.325f},                            // scrap
        {{11, 10, 1.5f}, 0.4f},                              // carried weapon
        {{40, 40, 0.2f}, 0.4f},                              // weapon on the ground
        {{80, 80, 0.8f}, 0.9f},                              // first part below the root, raised, shrunk
        {{70, 70, 1.3f}, 1.8f},                              // no parts: the body's own sphere
        {{61, 60, 1}, 0.325f},                               // vehicle node, not lowered
    };
    ASSERT_EQ(std::size(expected), m_shadows->circles.size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_TRUE(Near(expected[i].centre, m_shadows->circles[i].centre, 1e-4f)) << i;
        EXPECT_NEAR(expected[i].radius, m_shadows->circles[i].radius, 1e-5f) << i;
    }
}

TEST_F(ShadowTest, WatchCountsBlobsAndReadsZeroWithoutBlobShadows) {
    ScopedDebugPane pane("shadow_history.txt");
    m_world.List(ShadowCasterList::Soldiers) = {{{10, 10, 0}, 1.0f}, {{12, 10, 0}, 1.0f}};
    // Modes with blobs come before modes without, so a zero shows that the old count was cleared.
    // Mode 2 also gives zero, because these soldiers have no model node to take circles from.
    // HookInt returns -1 for a missing watch, so 0 also proves that the watch exists.
    struct Case {
        int mode;
        int count;
    } const cases[] = {{1, 2}, {0, 0}, {1, 2}, {3, 0}, {2, 0}, {7, 0}};
    for (const Case& c : cases) {
        Update(c.mode);
        EXPECT_EQ(c.count, pane.HookInt("shadowcircs")) << "mode " << c.mode;
        EXPECT_EQ(size_t(c.count), m_shadows->blobs.size()) << "mode " << c.mode;
    }
}

// --- Drawing -----------------------------------------------------------------------------

TEST_F(ShadowTest, BlobsDrawAsOneTexturedTriangleListThenRestoreCullAndDepthWrite) {
    m_world.List(ShadowCasterList::Soldiers) = {{{10, 10, 0}, 1.0f}, {{20, 10, 0}, 1.0f}, {{30, 10, 0}, 1.0f}};
    for (int mode : {1, 2}) {
        // The blobs are built in mode 1 for both turns, as these soldiers have no nodes and a mode
        // 2 update would leave nothing to draw. What is tested is that Render draws the same blobs
        // in either mode.
        Update(1);
        NullClearLog();
        g_Settings.shadowMode = mode;
        m_shadows->Render();
        ASSERT_EQ(1u, NullGetDrawCalls().size()) << mode;
        const NullDrawCall& draw = NullGetDrawCalls()[0];
        EXPECT_EQ(kPrimitiveTriangles, draw.primitive);
        // Three blobs of two triangles each: 3 * 6 = 18 vertices in a single call.
        ASSERT_EQ(18u, draw.vertices.size());
        EXPECT_EQ(&m_shadows->blobShader, draw.program);
        EXPECT_NE(std::string::npos, draw.textureNames[0].find("shadow0.png")) << draw.textureNames[0];
        EXPECT_EQ(kCullNone, draw.cullMode);
        // The top byte of the colour is the alpha: 0.4 * 255 = 102 = 0x66.
        EXPECT_EQ(0x66u, draw.vertices[0].colour >> 24);  // alpha 0.4
        EXPECT_NEAR(0.1f, draw.vertices[5].position.z, 1e-5f);
        EXPECT_EQ(kCullBack, GfxGetCullMode());
        EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthWrite));
    }
}

TEST_F(ShadowTest, NoShadowModeDrawsNothing) {
    m_world.List(ShadowCasterList::Soldiers) = {{{10, 10, 0}, 1.0f}};
    for (int mode : {0, 4, -1}) {
        // Builds a blob first, so that it is Render's own look at the mode, and not an empty list,
        // that keeps the log empty.
        Update(1);
        NullClearLog();
        g_Settings.shadowMode = mode;
        m_shadows->Render();
        EXPECT_TRUE(NullGetDrawCalls().empty()) << mode;
        EXPECT_EQ(0, m_scene.calls) << mode;
    }
}

TEST_F(ShadowTest, VolumesCountInTheStencilThenDarkenWhereItRoseAboveTheMiddle) {
    // Under wireframe the volumes are skipped unless they are being debugged, so a state left on
    // by something else would make this test fail.
    GfxSetEnabled(kRenderCapWireframe, false);
    // Values that no default matrix has, so that the comparison at the end can't pass on an
    // identity matrix.
    Matrix4 projection{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0}};
    Matrix4 view{{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}};
    GfxSetProjectionMatrix(&projection);
    GfxSetViewMatrix(&view);
    g_Settings.shadowMode = 3;
    m_shadows->Render();

    ASSERT_EQ(1, m_scene.calls);
    EXPECT_TRUE(m_scene.shadowPassArg);
    EXPECT_FALSE(m_scene.toPost);
    EXPECT_FALSE(m_scene.colourWrite);
    EXPECT_FALSE(m_scene.depthWrite);
    EXPECT_TRUE(m_scene.stencil);
    EXPECT_TRUE(m_scene.twoSided);
    EXPECT_EQ(kCullNone, m_scene.cull);
    EXPECT_EQ(kCompareAlways, m_scene.stencilFunc);
    // Where the depth test passes, front faces add one and back faces take one away. Ground
    // between the two faces keeps the added one; ground beyond both is back at the start value.
    // The wrapping operations make the order of the faces unimportant, since a count that drops
    // below zero comes back.
    EXPECT_EQ(kStencilIncrWrap, m_scene.frontPass);
    EXPECT_EQ(kStencilDecrWrap, m_scene.backPass);
    EXPECT_EQ(kStencilKeep, m_scene.frontFail);
    EXPECT_EQ(kStencilKeep, m_scene.frontDepthFail);
    EXPECT_EQ(kStencilKeep, m_scene.backDepthFail);
    EXPECT_EQ(&m_shadows->volumeShader, m_scene.program);
    const std::vector<float> light = NullGetUniform(m_shadows->volumeShader, "lightPos");
    // The light's x and y are the sun's own, but its z is raised by 750: 400 + 750 = 1150.
    EXPECT_EQ((std::vector<float>{300.0f, 100.0f, 1150.0f}), light);
    EXPECT_EQ(std::vector<float>{1.0f}, NullGetUniform(m_shadows->volumeShader, "dbgAlpha"));

    ASSERT_EQ(1u, NullGetDrawCalls().size());
    const NullDrawCall& quad = NullGetDrawCalls()[0];
    EXPECT_EQ(kPrimitiveTriangleFan, quad.primitive);
    ASSERT_EQ(4u, quad.vertices.size());
    const int alpha = int(quad.vertices[0].colour >> 24);
    // The darkness follows the height of the light, 0.6 * sqrt(|z|) of the unit direction. Here
    // |z| is 0.64 / 0.9 = 0.711, the root 0.843 and the alpha about 129. The tolerance covers
    // rounding to a byte.
    EXPECT_NEAR(0.6f * std::sqrt(0.64f / Length(Vector3{-0.6f, -0.2f, -0.64f})) * 255.0f, float(alpha), 1.5f);
    EXPECT_EQ(0u, quad.vertices[0].colour & 0xFFFFFFu);  // black
    EXPECT_EQ(nullptr, quad.program);
    const ::Setup* setup = GfxGetSetup();
    // The third vertex is the far corner of the fan, so the quad is given in window units and
    // covers the whole window.
    EXPECT_FLOAT_EQ(float(setup->width), quad.vertices[2].position.x);
    EXPECT_FLOAT_EQ(float(setup->height), quad.vertices[2].position.y);

    // Put back: stencil off and always, depth write on, the camera's matrices.
    EXPECT_FALSE(GfxIsEnabled(kRenderCapStencil));
    EXPECT_FALSE(GfxIsEnabled(kRenderCapTwoSidedStencil));
    EXPECT_EQ(kCompareAlways, GfxGetStencilFunc());
    EXPECT_EQ(0, GfxGetStencilRef());
    EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthWrite));
    EXPECT_TRUE(GfxIsEnabled(kRenderCapColourWrite));
    Matrix4 p, v;
    GfxGetProjectionMatrix(&p);
    GfxGetViewMatrix(&v);
    for (int i = 0; i < 16; ++i) {
        // Compared exactly: the matrices have to be kept and set back, not worked out again.
        EXPECT_EQ(projection.m[i], p.m[i]) << i;
        EXPECT_EQ(view.m[i], v.m[i]) << i;
    }
}

TEST_F(ShadowTest, TheMoonCastsWhileTheSunIsBelowTheHorizon) {
    // Only the position changes and the direction still points down, so it is the z of the sun's
    // position that makes the choice.
    m_lighting->sun.position.z = -50.0f;
    g_Settings.shadowMode = 3;
    m_shadows->Render();
    EXPECT_EQ((std::vector<float>{-300.0f, 0.0f, 950.0f}), NullGetUniform(m_shadows->volumeShader, "lightPos"));
    ASSERT_EQ(1u, NullGetDrawCalls().size());
    const int alpha = int(NullGetDrawCalls()[0].vertices[0].colour >> 24);
    // The same rule with the moon's direction: 0.36 / 0.877 = 0.41, the root is 0.64 and the alpha
    // about 98, so moonlight shadows are fainter than those of the sun.
    EXPECT_NEAR(0.6f * std::sqrt(0.36f / Length(Vector3{0.8f, 0.0f, -0.36f})) * 255.0f, float(alpha), 1.5f);
}

TEST_F(ShadowTest, WireframeHidesVolumesUnlessTheyAreBeingDebugged) {
    GfxSetEnabled(kRenderCapWireframe, true);
    g_Settings.shadowMode = 3;
    m_shadows->Render();
    EXPECT_EQ(0, m_scene.calls);
    EXPECT_TRUE(NullGetDrawCalls().empty());

    ScopedDebugPane pane("shadow_history.txt");
    pane.Set(DebugState::ShadowVolumes, true);
    m_shadows->Render();
    // Switched off before the ASSERT, which would leave the test early with wireframe still on for
    // whatever runs next.
    GfxSetEnabled(kRenderCapWireframe, false);
    ASSERT_EQ(1, m_scene.calls);
    // Drawn visibly: colour and depth as they were, no stencil, no darkening.
    EXPECT_TRUE(m_scene.colourWrite);
    EXPECT_TRUE(m_scene.depthWrite);
    EXPECT_FALSE(m_scene.stencil);
    EXPECT_EQ(std::vector<float>{0.4f}, NullGetUniform(m_shadows->volumeShader, "dbgAlpha"));
    // The recording scene draws nothing itself, so a draw call in the log could only be the
    // darkening quad.
    EXPECT_TRUE(NullGetDrawCalls().empty());
}

}  // namespace
