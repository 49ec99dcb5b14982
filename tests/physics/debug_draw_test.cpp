// Debug drawings through the recording back end: which uniforms, which
// primitives, and when the resources load.
#include <filesystem>

#include "gfx_null/null_backend.h"
#include "physics/collision_body.h"
#include "physics/collision_debug_draw.h"
#include "physics/quad_grid.h"
#include "physics/physics_test_support.h"
#include "support/null_renderer_fixture.h"
#include "support/source_tree.h"
#include "tools/models/collision_models.h"

namespace {

// Fixture that draws through a renderer which records calls instead of showing them. A test draws,
// then reads the recorded calls and the uniforms left in the shader programs; NullClearLog
// separates one drawing from the next.
class DebugDraw : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        ASSERT_TRUE(StartNullRenderer());
        WriteGameFile("data\\models\\misc\\boxcol.mbm", mbm_gen::Write(mbm_gen::UnitBox()));
        WriteGameFile("data\\particles\\sphere.mbm", mbm_gen::Write(mbm_gen::UnitSphere()));
        // The shaders are copied from the source tree, so the uniform names checked in the tests
        // are those of the shaders in use.
        for (const char* shader : {"scale.glsl_v", "scalexyz.glsl_v"}) {
            const std::string source = SourceTreeFile(std::string("data/shaders/") + shader);
            ASSERT_FALSE(source.empty()) << shader;
            WriteGameFile(std::string("data\\shaders\\") + shader, ReadWholeFile(source));
        }
        m_mesh = MakeMesh("Box", BoxShape({0, 0, 0}, {1, 2, 3}));
        ASSERT_TRUE(m_box.Init(m_mesh, nullptr, false, 0.5f));
        // The matrix has to be set first, because TransformRootBox uses it to move the box centre
        // from the origin to (5, 6, 7).
        m_box.SetWorldMatrix(Translation(5, 6, 7));
        m_box.TransformRootBox();
        NullClearLog();
    }
    void TearDown() override {
        // Undoes SetUp from the end: the instance, then the shared drawing resources and the model
        // cache, and the renderer only after them. The shared models and shaders are globals, so
        // releasing them also lets the next test start with nothing loaded.
        m_box.Release();
        ReleaseCollisionDrawResources();
        ClearModelCache();
        StopNullRenderer();
        CollisionTest::TearDown();
    }
    static std::vector<float> Uniform(const ShaderProgram& p, const char* name) { return NullGetUniform(p, name); }
    Mesh m_mesh;
    CollisionInstance m_box;
};

TEST_F(DebugDraw, BoxesAreScaledByTwiceTheirHalfLengths) {
    m_box.DrawBox();
    ASSERT_TRUE(g_CollisionBoxShader.IsLoaded()) << "scalexyz did not load";
    // The model is a unit box, so its scale is the full edge length: half-lengths 1, 2, 3 give 2,
    // 4, 6.
    EXPECT_EQ(Uniform(g_CollisionBoxShader, "scalex"), std::vector<float>{2});
    EXPECT_EQ(Uniform(g_CollisionBoxShader, "scaley"), std::vector<float>{4});
    EXPECT_EQ(Uniform(g_CollisionBoxShader, "scalez"), std::vector<float>{6});
    EXPECT_EQ(Uniform(g_CollisionBoxShader, "color"), (std::vector<float>{1, 0, 1, 0.4f}));
    const std::vector<NullDrawCall>& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].program, &g_CollisionBoxShader);
    // Six faces of two triangles each.
    EXPECT_EQ(calls[0].primitiveCount, 12);
    // The box model sits at the box's centre.
    EXPECT_FLOAT_EQ(calls[0].world.m[3], 5);
    // The matrix is stored row by row with the translation in the last column, hence elements 3, 7
    // and 11.
    EXPECT_FLOAT_EQ(calls[0].world.m[7], 6);
    EXPECT_FLOAT_EQ(calls[0].world.m[11], 7);
    // Loaded once; later drawings reuse it.
    ModelData* record = g_CollisionBoxModel.shared;
    m_box.DrawBox();
    // The same record pointer shows that the second drawing did not load the model again.
    EXPECT_EQ(g_CollisionBoxModel.shared, record);
}

TEST_F(DebugDraw, SpheresOfInstancesAndBodies) {
    m_box.DrawSphere();
    ASSERT_TRUE(g_CollisionSphereShader.IsLoaded());
    // Spheres are scaled by the radius itself, not by twice its value as boxes are by their
    // half-lengths.
    EXPECT_EQ(Uniform(g_CollisionSphereShader, "scale"), std::vector<float>{m_box.sphereRadius});
    EXPECT_EQ(Uniform(g_CollisionSphereShader, "color"), (std::vector<float>{0, 0, 0, 0.4f}));
    ASSERT_EQ(NullGetDrawCalls().size(), 1u);
    EXPECT_EQ(NullGetDrawCalls()[0].textures[0], nullptr);

    Model model = MakeModel("Root", MakeMesh("RootMesh", BoxShape({0, 0, 0}, {1, 1, 1})), 0.25f);
    AddNode(model.GetRootNode(), "Arm", MakeMesh("ArmMesh", BoxShape({0, 0, 0}, {1, 1, 1})), {2, 0, 0});
    CollisionBody body;
    ASSERT_TRUE(body.Create(model, "arm.mbm", nullptr));
    body.UpdateBoundingSphere();
    body.DrawBoundingSphere();
    // Body spheres differ from those of single instances only in colour: red and green are 1 here,
    // while an instance uses 0 for all three.
    EXPECT_EQ(Uniform(g_CollisionSphereShader, "color"), (std::vector<float>{1, 1, 0, 0.4f}));
    EXPECT_EQ(Uniform(g_CollisionSphereShader, "scale"), std::vector<float>{body.sphereRadius});
    NullClearLog();
    // The boxes are drawn where TransformRootBoxes left them, and that step needs the matrices
    // fetched by SyncWithNodes, so the order of these calls matters.
    body.SyncWithNodes();
    body.TransformRootBoxes();
    body.DrawBoxes();
    ASSERT_EQ(NullGetDrawCalls().size(), 2u);
    EXPECT_FLOAT_EQ(NullGetDrawCalls()[0].world.m[3], 2) << "a part's children before the part";
    EXPECT_FLOAT_EQ(NullGetDrawCalls()[1].world.m[3], 0);
}

TEST_F(DebugDraw, DisabledThingsDrawNothingAndLoadNothing) {
    CollisionInstance idle;
    CollisionBody none;
    idle.DrawBox();
    idle.DrawSphere();
    idle.DrawTriangles(true);
    none.DrawBoundingSphere();
    none.DrawBoxes();
    EXPECT_TRUE(NullGetDrawCalls().empty());
    // The shared models load on first use. A missing root node shows that the calls above returned
    // before they got that far.
    EXPECT_EQ(g_CollisionBoxModel.GetRootNode(), nullptr);
    EXPECT_EQ(g_CollisionSphereModel.GetRootNode(), nullptr);
}

TEST_F(DebugDraw, AMissingModelIsNotOpenedOnEveryDrawing) {
    std::filesystem::remove("data/models/misc/boxcol.mbm");
    // The first drawing fails to load the model, and the failure is remembered. Putting the file
    // back changes nothing until ReleaseCollisionDrawResources clears that state.
    m_box.DrawBox();
    EXPECT_TRUE(NullGetDrawCalls().empty());
    WriteGameFile("data\\models\\misc\\boxcol.mbm", mbm_gen::Write(mbm_gen::UnitBox()));
    m_box.DrawBox();
    EXPECT_TRUE(NullGetDrawCalls().empty()) << "retried before the resources were released";
    ReleaseCollisionDrawResources();
    m_box.DrawBox();
    EXPECT_EQ(NullGetDrawCalls().size(), 1u);
}

TEST_F(DebugDraw, TrianglesAndTheGridAreFlatWithNormalLines) {
    // Moves the triangles into world space before they are drawn.
    m_box.TransformAll();
    m_box.DrawTriangles(true);
    size_t triangles = 0, lines = 0;
    for (const NullDrawCall& call : NullGetDrawCalls()) {
        // The comparison adds 1 or 0, so this counts calls. Each of the 12 triangles is a call of
        // its own, followed up by one call for its normal line.
        triangles += call.primitive == kPrimitiveTriangles;
        lines += call.primitive == kPrimitiveLines;
    }
    EXPECT_EQ(triangles, 12u);
    EXPECT_EQ(lines, 12u);
    NullClearLog();
    m_box.DrawLeafTriangles();
    // The leaves hold the same 12 triangles, again with one normal line each: 12 + 12 = 24.
    EXPECT_EQ(NullGetDrawCalls().size(), 24u);
    EXPECT_EQ(NullGetDrawCalls()[0].cullMode, kCullNone);

    // The ground is flat at height 0, so any z in the recorded vertices comes from the drawing
    // itself.
    Shape land = HeightFieldShape(-4, -4, 8, 4, [](float, float) { return 0.0f; });
    QuadGrid grid;
    ASSERT_TRUE(grid.Build(land.positions, land.indices, "flat", -4, -4, 4, 4));
    NullClearLog();
    grid.DrawDebug(0.5f, 0.5f, 0.2f);
    const std::vector<NullDrawCall>& calls = NullGetDrawCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].program, nullptr);
    ASSERT_EQ(calls[0].vertices.size(), 3u);
    // The normal points straight up, so the lift shows as z 0.01 in place of 0.
    EXPECT_NEAR(calls[0].vertices[0].position.z, 0.01f, 1e-6f) << "lifted along the normal";
    ASSERT_EQ(calls[1].primitive, kPrimitiveLines);
    // The normal line comes right after its triangle and is one unit long.
    EXPECT_NEAR(calls[1].vertices[1].position.z - calls[1].vertices[0].position.z, 1.0f, 1e-6f);
}

}  // namespace
