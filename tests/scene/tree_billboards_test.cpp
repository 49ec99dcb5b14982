// Far trees as billboards: the model distance, the fade band, the order,
// and what the billboard pass sends to its shader.
#include <algorithm>
#include <cmath>

#include "core/math/color.h"
#include "core/settings/settings.h"
#include "gfx/models/model_node.h"
#include "scene/tree_test_fixture.h"
#include "scene/trees/tree_billboards.h"
#include "support/null_renderer_fixture.h"

namespace {

// Sets up the billboard shader, the option and a camera at the origin looking along +x, so that a
// tree placed at (d, 0, 0) is exactly d away.
class BillboardTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        // Has to be there before a test constructs its TreeBillboards, whose shader is later
        // expected to be loaded.
        CopySource("data/shaders/billboard.glsl_v");
        g_Settings.treeBillboards = 1;
        LookFrom(Vector3{0, 0, 0}, Vector3{1, 0, 0});
    }
    Tree* GrowAt(float distance) {
        // Ten times the distance keeps half units apart in the integer: 122.5 becomes 1225 and 125
        // becomes 1250.
        Tree* tree = Grow(static_cast<uint32_t>(distance * 10.0f));
        const Vector3 p{distance, 0, 0};
        tree->SetPosition(&p);
        return tree;
    }
};

// Up to 120 a tree is a full model, from 125 a billboard only, and between them both are shown
// while the model shrinks: 122.5 is halfway, which gives scale 0.5 and a billboard at half alpha.
TEST_F(BillboardTest, ModelsNearBillboardsFarAFadeBetween) {
    struct Case {
        float distance;
        bool asModel;
        float scale;
        bool fading, billboard;
        int alpha;  // of its billboard
    };
    const Case cases[] = {
        {50.0f, true, 1.0f, false, false, -1},   {120.0f, true, 1.0f, false, false, -1},
        {122.5f, false, 0.5f, true, true, 127},  {125.0f, false, 0.0f, false, true, 255},
        {400.0f, false, 0.0f, false, true, 255},
    };
    for (const Case& c : cases) GrowAt(c.distance);
    TreeBillboards billboards(&m_world);
    billboards.Update();
    // Walks the world's tree list in step with the table, which relies on the trees having been
    // grown in table order.
    auto tree = m_world.treeList.begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Tree* t = *tree++;
        EXPECT_EQ(t->drawnAsModel, c.asModel);
        EXPECT_NEAR(t->GetScale(), c.scale, 1e-5f);
        // The node is visible for full models only. The tree at 122.5 still has a scale of 0.5,
        // but its node is hidden and it is found in the fading list instead.
        EXPECT_EQ(t->model.GetRootNode()->IsVisible(), c.asModel);
        EXPECT_EQ(std::count(billboards.fading.begin(), billboards.fading.end(), t), c.fading ? 1 : 0);
        // Counting rather than stopping at the first match also catches a tree that was listed
        // twice.
        int found = 0;
        for (const TreeBillboard& b : billboards.billboards)
            if (b.tree == t) {
                ++found;
                EXPECT_NEAR(b.distance, c.distance, 1e-3f);
            }
        EXPECT_EQ(found, c.billboard ? 1 : 0);
    }
    // Farthest first.
    ASSERT_EQ(billboards.billboards.size(), 3u);
    EXPECT_EQ(billboards.billboards[0].distance, 400.0f);
    EXPECT_EQ(billboards.billboards[2].distance, 122.5f);

    // Six vertices a billboard, all at its centre 8 above the tree, the
    // corner in the texture coordinate.
    NullClearLog();
    const Vector3 night{0.35f, 0.35f, 0.65f};
    billboards.Render(false, night);
    const std::vector<NullDrawCall>& draws = NullGetDrawCalls();
    ASSERT_EQ(draws.size(), 1u);
    const NullDrawCall& d = draws[0];
    EXPECT_EQ(d.kind, NullDrawKind::Immediate);
    EXPECT_EQ(d.primitive, kPrimitiveTriangles);
    EXPECT_EQ(d.cullMode, kCullNone);
    ASSERT_EQ(d.vertices.size(), 18u);
    // Two triangles that share the diagonal from (1, 0) to (0, 1). All six positions are equal, so
    // only these coordinates tell the corners apart.
    const float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    // In drawing order, farthest first. The last is the fading tree: 0.5 x 255 = 127.5, cut to
    // 127.
    const int alphas[3] = {255, 255, 127};
    const float distances[3] = {400.0f, 125.0f, 122.5f};
    for (int b = 0; b < 3; ++b)
        for (int k = 0; k < 6; ++k) {
            const NullVertex& v = d.vertices[size_t(6 * b + k)];
            EXPECT_TRUE(Near(Vector3{distances[b], 0, 8}, v.position, 1e-4f));
            EXPECT_EQ(v.texCoord[0], corners[k][0]);
            EXPECT_EQ(v.texCoord[1], corners[k][1]);
            // Alpha sits in the top byte of the packed colour; the mask on the next line leaves
            // the other three.
            EXPECT_EQ(int(v.colour >> 24), alphas[b]);
            EXPECT_EQ(v.colour & 0x00FFFFFFu, 0x00FFFFFFu) << "white";
            EXPECT_TRUE(Near(Vector3{0, 0, -1}, v.normal, 0.0f));
        }
    ASSERT_TRUE(billboards.billboardShader.IsLoaded());
    EXPECT_EQ(d.program, &billboards.billboardShader);
    EXPECT_EQ(NullGetUniform(billboards.billboardShader, "size"), std::vector<float>{160.0f});
    EXPECT_EQ(NullGetUniform(billboards.billboardShader, "cameraPos"), (std::vector<float>{0, 0, 0}));
    // The white is the shader's to light as the sky lights an upward face.
    EXPECT_EQ(NullGetUniform(billboards.billboardShader, "light"), (std::vector<float>{0.35f, 0.35f, 0.65f}));
}

// One tree at model distance and one at billboard distance, both flagged before Update, so culling
// has to win over either outcome.
TEST_F(BillboardTest, CulledTreesAreHiddenAndLeftOut) {
    Tree* near = GrowAt(30.0f);
    Tree* far = GrowAt(300.0f);
    near->culled.store(1);
    far->culled.store(1);
    TreeBillboards billboards(&m_world);
    billboards.Update();
    EXPECT_FALSE(near->model.GetRootNode()->IsVisible());
    EXPECT_TRUE(billboards.billboards.empty());
    EXPECT_TRUE(billboards.fading.empty());
}

TEST_F(BillboardTest, OptionOffOrNoCameraClassifiesNothing) {
    Tree* far = GrowAt(300.0f);
    TreeBillboards billboards(&m_world);
    billboards.Update();
    // Makes sure the tree really became a billboard first; otherwise the checks after Reset would
    // prove nothing.
    ASSERT_FALSE(far->drawnAsModel);
    // Turned off and reset (as a shader reload does): every tree a model again.
    g_Settings.treeBillboards = 0;
    billboards.Update();
    EXPECT_EQ(billboards.billboards.size(), 1u) << "off: Update leaves the lists alone";
    // Reset empties the lists and also undoes what Update did to the trees: drawn as a model, full
    // scale, node visible. Switching the option off does none of this by itself.
    billboards.Reset();
    EXPECT_TRUE(billboards.billboards.empty());
    EXPECT_TRUE(far->drawnAsModel);
    EXPECT_EQ(far->GetScale(), 1.0f);
    EXPECT_TRUE(far->model.GetRootNode()->IsVisible());
    // On again, but no current camera.
    g_Settings.treeBillboards = 1;
    m_camera.reset();
    // Reset has already emptied both lists, so they stay empty only if Update adds nothing without
    // a camera, even for a tree at 300.
    billboards.Update();
    EXPECT_TRUE(billboards.billboards.empty());
    EXPECT_TRUE(billboards.fading.empty());
}

}  // namespace
