// The scene pass: the fixed order of the categories, the forms of the pass
// (normal, shadow, post effect), water, and the pre-render step into the
// post target and the reflection cube map.
#include <gtest/gtest.h>

#include <memory>

#include "gfx/camera/smooth_camera.h"
#include "gfx_null/null_backend.h"
#include "scene/lighting_manager.h"
#include "scene/world_renderer_fixture.h"

namespace {

// Pool sources get vertex buffers 0..5 in this order.
const PoolSource kSources[] = {PoolSource::Soldiers, PoolSource::Vehicles, PoolSource::Weapons,
                               PoolSource::Objects,  PoolSource::Grenades, PoolSource::Trees};

bool IsWaterFan(const NullDrawCall& call) {
    return call.kind == NullDrawKind::Immediate && call.primitive == kPrimitiveTriangleFan &&
           call.vertices.size() == 4 && call.vertices[0].texCoord[0] == -3000.0f;
}

class ScenePassTest : public WorldRendererTest {
protected:
    void SetUp() override {
        WorldRendererTest::SetUp();
        CopyShaders();
        for (int i = 0; i < 6; ++i) m_world.poolNodes[static_cast<int>(kSources[i])].push_back(Node({{i, 0, i, -1}}));
        SceneWaterQuad quad{{{-10, -10, 1}, {10, -10, 1}, {10, 10, 1}, {-10, 10, 1}}};
        m_world.water.push_back(quad);
        m_renderer = MakeRenderer();
        m_renderer->StopThreads();
        m_renderer->RebuildPoolsNow(kPoolAll);
        m_camera = std::make_unique<SmoothCamera>();
        m_camera->SetPosition(Vector3{0.0f, -30.0f, 10.0f}, true);
        m_camera->SetTarget(Vector3{0.0f, 0.0f, 0.0f}, true);
        m_camera->SetUp(Vector3{0.0f, 0.0f, 1.0f}, true);
        m_camera->MakeCurrent(nullptr, false);
        NullClearLog();
    }
    void TearDown() override {
        m_renderer.reset();
        m_camera.reset();
        WorldRendererTest::TearDown();
    }

    // Which category each draw call of the log belongs to: 0..5 a pool by
    // its vertex buffer, 6 water; other calls are left out.
    std::vector<int> Categories(std::vector<const ShaderProgram*>* programs = nullptr) {
        std::vector<int> order;
        for (const NullDrawCall& call : NullGetDrawCalls()) {
            int category = -1;
            for (int i = 0; i < 6; ++i)
                if (call.kind == NullDrawKind::IndexedTriangles && call.vertexBuffer == Vb(i).shared) category = i;
            if (IsWaterFan(call)) category = 6;
            if (category < 0) continue;
            order.push_back(category);
            if (programs) programs->push_back(call.program);
        }
        return order;
    }

    std::unique_ptr<WorldRenderer> m_renderer;
    std::unique_ptr<SmoothCamera> m_camera;
};

}  // namespace

TEST_F(ScenePassTest, CategoriesAreDrawnInTheFixedOrderWithTheirShaders) {
    // Without a lit point light every category takes its program without
    // them; a lit light brings back the full ones.
    for (const bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "a point light lit" : "no point light lit");
        if (lit) {
            m_renderer->lighting->AddSteadyLight(Vector3{0.0f, 0.0f, 2.0f}, Vector3{1.0f, 0.5f, 0.0f});
            m_renderer->lighting->Update(0.0f);
        }
        NullClearLog();
        m_renderer->RenderScene(0, false, false);
        std::vector<const ShaderProgram*> programs;
        // soldiers, vehicles, objects, weapons, grenades, water, trees
        EXPECT_EQ(Categories(&programs), (std::vector<int>{0, 1, 3, 2, 4, 6, 5}));
        const ShaderProgram* reflective =
            lit ? &m_renderer->reflectiveObjectShader : &m_renderer->reflectiveShaderNoPointLights;
        const ShaderProgram* plain = lit ? &m_renderer->objectShader : &m_renderer->objectShaderNoPointLights;
        EXPECT_EQ(programs,
                  (std::vector<const ShaderProgram*>{reflective, plain, plain, reflective, plain, reflective, plain}));
    }
    EXPECT_EQ(m_renderer->poolDrawCalls, 6);
    EXPECT_EQ(m_renderer->shadowPass, 0);
    // The sky cleared depth and stencil before anything was drawn.
    ASSERT_FALSE(NullGetClears().empty());
    EXPECT_TRUE(NullGetClears()[0].depthCleared);
}

TEST_F(ScenePassTest, WaterIsBlendedWithoutDepthWriteAndLeavesBlendingOn) {
    m_renderer->RenderScene(0, false, false);
    const NullDrawCall* water = nullptr;
    for (const NullDrawCall& call : NullGetDrawCalls())
        if (IsWaterFan(call)) water = &call;
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->blend);
    EXPECT_EQ(water->cullMode, kCullNone);
    EXPECT_EQ(water->vertices[0].position.x, -10.0f);
    EXPECT_EQ(water->vertices[2].texCoord[0], 3000.0f);
    EXPECT_EQ(water->vertices[0].normal.z, 1.0f);
    // Water is drawn at half alpha; the tree step after it sets its own.
    EXPECT_EQ(NullGetUniform(m_renderer->reflectiveShaderNoPointLights, "alpha"), std::vector<float>{0.5f});
    // No water at all: the step still leaves depth write on.
    m_world.water.clear();
    m_renderer->RenderScene(0, false, false);
    EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthWrite));
}

TEST_F(ScenePassTest, ShadowPassDrawsNoTexturedCategoryNoSkyAndNoWater) {
    m_renderer->RenderScene(0, false, true);
    EXPECT_TRUE(Categories().empty());
    EXPECT_TRUE(NullGetClears().empty());
    EXPECT_EQ(m_renderer->shadowPass, 0);
}

TEST_F(ScenePassTest, HiddenNodesAreSkippedInThePools) {
    m_world.poolNodes[static_cast<int>(PoolSource::Vehicles)][0]->SetVisible(false);
    m_renderer->RenderScene(0, false, false);
    EXPECT_EQ(Categories(), (std::vector<int>{0, 3, 2, 4, 6, 5}));
}

TEST_F(ScenePassTest, ActivePostEffectReplacesThePassWithOneQuad) {
    ASSERT_TRUE(m_renderer->postAvailable);
    m_renderer->AddStatic(0.5f);
    m_renderer->Update(0.0f);
    ASSERT_TRUE(m_renderer->postActive);
    NullClearLog();
    m_renderer->RenderScene(0, false, false);
    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 1u);
    const NullDrawCall& quad = calls[0];
    EXPECT_EQ(quad.program, &m_renderer->postShader);
    EXPECT_EQ(quad.textures[0], m_renderer->postTarget.shared);
    ASSERT_EQ(quad.vertices.size(), 4u);
    EXPECT_EQ(quad.vertices[0].texCoord[1], m_renderer->maxV);
    EXPECT_EQ(quad.vertices[2].texCoord[0], m_renderer->maxU);
    EXPECT_NEAR(quad.vertices[2].position.x, 1024.005f, 1e-3f);
    EXPECT_NEAR(quad.vertices[2].position.y, 768.005f, 1e-3f);
    EXPECT_EQ(NullGetUniform(m_renderer->postShader, "staticMag"), std::vector<float>{0.5f});
    EXPECT_EQ(NullGetUniform(m_renderer->postShader, "waverMag"), std::vector<float>{0.1f});
    EXPECT_EQ(NullGetSampler(m_renderer->postShader, "staticTex"), 1);
    EXPECT_FALSE(NullGetClears().empty());
    EXPECT_TRUE(NullGetClears()[0].depthCleared && !NullGetClears()[0].colourCleared);

    // The shadow pass and the post-target pass still draw the scene.
    NullClearLog();
    m_renderer->RenderScene(0, true, false);
    EXPECT_EQ(Categories().size(), 7u);
}

// The screen draws the ally markers in the world and then the HUD over the
// post quad: they find the scene's projection and view again, and no static
// on stage 1 to tint them.
TEST_F(ScenePassTest, ThePostQuadLeavesProjectionViewAndStagesToWhatFollows) {
    m_renderer->AddStatic(0.5f);
    m_renderer->Update(0.0f);
    ASSERT_TRUE(m_renderer->postActive);
    Matrix4 projection{}, view{};
    for (int i = 0; i < 16; ++i) {
        projection.m[i] = 0.5f + i;
        view.m[i] = 2.0f - i;
    }
    GfxSetProjectionMatrix(&projection);
    GfxSetViewMatrix(&view);
    m_renderer->RenderScene(0, false, false);
    ASSERT_FALSE(NullGetDrawCalls().empty());
    EXPECT_EQ(NullGetDrawCalls().back().program, &m_renderer->postShader) << "the quad was drawn";
    EXPECT_EQ(NullGetBoundTexture(1), nullptr) << "the static texture stays bound";
    Matrix4 after;
    GfxGetProjectionMatrix(&after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after.m[i], projection.m[i]) << "projection " << i;
    GfxGetViewMatrix(&after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after.m[i], view.m[i]) << "view " << i;
}

TEST_F(ScenePassTest, PreRenderDrawsTheSceneIntoThePostTarget) {
    m_renderer->AddStatic(0.5f);
    m_renderer->Update(0.0f);
    g_Settings.reflectionMode = 0;
    m_renderer->PreRender(0);
    bool intoTarget = false;
    for (const NullDrawCall& call : NullGetDrawCalls())
        if (call.kind == NullDrawKind::IndexedTriangles) intoTarget = call.renderTarget == m_renderer->postTarget.shared;
    EXPECT_TRUE(intoTarget);
    EXPECT_TRUE(m_renderer->postActive);
}

TEST_F(ScenePassTest, PreRenderWithoutCameraDoesNothing) {
    m_camera.reset();  // no current camera
    m_renderer->AddStatic(0.5f);
    m_renderer->Update(0.0f);
    m_renderer->PreRender(0);
    EXPECT_TRUE(NullGetDrawCalls().empty());
    EXPECT_TRUE(NullGetClears().empty());
}

TEST_F(ScenePassTest, ReflectionFacesPerFrameByMode) {
    const struct {
        int mode;
        int clearsPerFrame;
    } cases[] = {{1, 1}, {2, 6}};
    for (const auto& c : cases) {
        g_Settings.reflectionMode = c.mode;
        m_renderer->reflectionFace = 0;
        for (int frame = 0; frame < 7; ++frame) {
            NullClearLog();
            m_renderer->PreRender(0);
            int cubeClears = 0;
            for (const NullClear& clear : NullGetClears())
                if (clear.renderTarget == m_renderer->reflectionCube.shared) ++cubeClears;
            EXPECT_EQ(cubeClears, c.clearsPerFrame) << "mode " << c.mode << ", frame " << frame;
            EXPECT_EQ(m_renderer->reflectionFace, c.mode == 1 ? (frame + 1) % 6 : 1);
        }
    }
}

TEST_F(ScenePassTest, CapturePointWithoutTerrainRisesAboveTheViewer) {
    const Vector3 viewer{3.0f, 4.0f, 5.0f};
    // 2.5 above, then 0.3 of that distance higher still.
    EXPECT_TRUE(Near(Vector3{3.0f, 4.0f, 8.25f}, m_renderer->ReflectionCapturePoint(viewer), 1e-4f));
}
