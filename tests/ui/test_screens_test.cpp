// The developer test screens on the null device: the clipping screen's keys
// and drawing, the normal lines walked from vertex buffers of any layout,
// and the particle screen's emitter key and axes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/math/color.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_pools.h"
#include "support/scratch_dir.h"
#include "support/source_tree.h"
#include "ui/screens/test_geo.h"
#include "ui/screens/test_normal.h"
#include "ui/screens/test_particles.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

// One row for each corner of the clipping screen's triangle, in the order x down, x up, y down, y
// up. G raises corner 1's y there and starts the emitter on the particle screen.
constexpr int kKeyA = 30, kKeyD = 32, kKeyW = 17, kKeyS = 31;
constexpr int kKeyF = 33, kKeyH = 35, kKeyT = 20, kKeyG = 34;
constexpr int kKeyJ = 36, kKeyL = 38, kKeyI = 23, kKeyK = 37;

// Compares component by component with an absolute tolerance, not by distance. A NaN in either
// vector makes the comparison false, so a broken result cannot pass as near.
bool Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

// Immediate-mode calls of the last frame, by primitive kind.
std::vector<const NullDrawCall*> ImmediateCalls(PrimitiveKind kind) {
    // The pointers lead into the device's own log. Clear the log, render, then collect, and use
    // the result before the log is cleared again.
    std::vector<const NullDrawCall*> out;
    for (const NullDrawCall& call : NullGetDrawCalls())
        if (call.kind == NullDrawKind::Immediate && call.primitive == kind) out.push_back(&call);
    return out;
}

// Every vertex of the calls has this colour.
bool AllColoured(const NullDrawCall& call, uint32_t colour) {
    // A call without vertices counts as coloured, so the callers check the vertex count as well.
    for (const NullVertex& v : call.vertices)
        if (v.colour != colour) return false;
    return true;
}

uint32_t Float4(float r, float g, float b, float a) { return ColorToPacked(r, g, b, a); }

// The start-up triangle is put back after every test: it outlives screens.
class TestGeoTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Taken after the base set-up and before a test touches the triangle. The tests also use
        // this copy as the corners they measure movement from.
        m_saved = g_TestTriangle;
    }
    void TearDown() override {
        g_TestTriangle = m_saved;
        UiTest::TearDown();
    }
    void Step(CTestGeo& screen, float dt) {
        // The frame comes first so that a key set just before this call already counts in the
        // update. Ten steps of 0.1 s with a key held therefore give a full second of movement.
        Frame();
        screen.Update(dt);
    }
    Triangle m_saved;
};

// Pins the start-up corners and how they map to the screen: ten pixels a unit around (400, 300),
// with y growing downwards. Corner 1 at (5, -5) lands on (400 + 50, 300 - 50) = (450, 250).
TEST_F(TestGeoTest, StartUpTriangleLiesInsideTheBox) {
    const Triangle& t = g_TestTriangle;
    EXPECT_TRUE(Near(Vector3{-5, 0, 0}, t.p0));
    EXPECT_TRUE(Near(Vector3{5, -5, 0}, t.p1));
    EXPECT_TRUE(Near(Vector3{-5, 5, 0}, t.p2));
    // (p1 - p0) x (p2 - p0) = (10, -5, 0) x (0, 5, 0) = (0, 0, 50).
    EXPECT_TRUE(Near(Vector3{0, 0, 1}, t.normal));
    CTestGeo screen;
    EXPECT_EQ("CTestGeo", screen.GetName());
    // Empties the log so that the counts below belong to this one render.
    NullClearLog();
    screen.Render();
    const auto fills = ImmediateCalls(kPrimitiveTriangles);
    ASSERT_EQ(1u, fills.size());
    ASSERT_EQ(3u, fills[0]->vertices.size()) << "drawn whole";
    EXPECT_TRUE(Near(Vector3{350, 300, 0}, fills[0]->vertices[0].position));
    EXPECT_TRUE(Near(Vector3{450, 250, 0}, fills[0]->vertices[1].position));
    EXPECT_TRUE(Near(Vector3{350, 350, 0}, fills[0]->vertices[2].position));
}

// Each case holds one key for ten steps of 0.1 s, so the corner named in the table moves by 5
// units, and the two other corners must stay where they were.
TEST_F(TestGeoTest, EachKeyMovesOneCornerFiveUnitsASecond) {
    struct Case {
        int key;
        int corner;
        float dx, dy;
    };
    const Case cases[] = {
        {kKeyA, 0, -5, 0}, {kKeyD, 0, 5, 0}, {kKeyW, 0, 0, -5}, {kKeyS, 0, 0, 5},
        {kKeyF, 1, -5, 0}, {kKeyH, 1, 5, 0}, {kKeyT, 1, 0, -5}, {kKeyG, 1, 0, 5},
        {kKeyJ, 2, -5, 0}, {kKeyL, 2, 5, 0}, {kKeyI, 2, 0, -5}, {kKeyK, 2, 0, 5},
    };
    CTestGeo screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Starts the case from the start-up corners again, otherwise the moves of earlier cases
        // would add up.
        g_TestTriangle = m_saved;
        SetKey(c.key, true);
        for (int i = 0; i < 10; ++i) Step(screen, 0.1f);
        SetKey(c.key, false);
        // One more step with the key up: had the movement gone on, the corner would be 0.5 units
        // too far.
        Step(screen, 0.1f);
        const Vector3* before[3] = {&m_saved.p0, &m_saved.p1, &m_saved.p2};
        const Vector3* after[3] = {&g_TestTriangle.p0, &g_TestTriangle.p1, &g_TestTriangle.p2};
        for (int k = 0; k < 3; ++k) {
            const Vector3 want = k == c.corner ? Vector3{before[k]->x + c.dx, before[k]->y + c.dy, before[k]->z}
                                               : *before[k];
            EXPECT_TRUE(Near(want, *after[k])) << "corner " << k << " at " << after[k]->x << ", " << after[k]->y;
        }
        EXPECT_TRUE(Near(m_saved.normal, g_TestTriangle.normal)) << "the stored normal stays";
    }
}

TEST_F(TestGeoTest, OppositeKeysCancelAndTheMoveShowsFiftyPixels) {
    CTestGeo screen;
    SetKey(kKeyA, true);
    SetKey(kKeyD, true);
    SetKey(kKeyI, true);
    SetKey(kKeyK, true);
    // A full second with both keys of two pairs held: 5 units one way and 5 back leave corners 0
    // and 2 in place.
    Step(screen, 1.0f);
    EXPECT_TRUE(Near(m_saved.p0, g_TestTriangle.p0));
    EXPECT_TRUE(Near(m_saved.p2, g_TestTriangle.p2));
    SetKey(kKeyD, false);
    Step(screen, 1.0f);
    EXPECT_TRUE(Near(Vector3{-10, 0, 0}, g_TestTriangle.p0));
    NullClearLog();
    screen.Render();
    const auto lines = ImmediateCalls(kPrimitiveLines);
    ASSERT_FALSE(lines.empty());
    // The first line call starts with corner 0 of the outline, which is drawn from the unclipped
    // triangle. x = -10 becomes 400 - 100 = 300, the box's left edge.
    EXPECT_TRUE(Near(Vector3{300, 300, 0}, lines[0]->vertices[0].position)) << "corner 0, 50 pixels to the left";
}

TEST_F(TestGeoTest, DrawsOutlineBoxAndWhatTheBoxKeeps) {
    struct Case {
        const char* name;
        Triangle triangle;
        size_t fillVertices;  // 0: nothing kept
        bool keptWhole;
    };
    // The box spans -10 to 10 in both directions. The second triangle is cut at x = 10, where its
    // long sides pass y = -2 and y = 2. That leaves a piece with four corners, (0, -4), (10, -2),
    // (10, 2) and (0, 4), which is filled as two triangles, hence 6 vertices.
    const Case cases[] = {
        {"inside", Triangle{{-5, 0, 0}, {5, -5, 0}, {-5, 5, 0}}, 3, true},
        {"straddling the right edge", Triangle{{0, -4, 0}, {20, 0, 0}, {0, 4, 0}}, 6, false},
        {"outside, no edge through it", Triangle{{20, 20, 0}, {30, 20, 0}, {20, 30, 0}}, 0, false},
    };
    CTestGeo screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TestTriangle = c.triangle;
        NullClearLog();
        screen.Render();
        ASSERT_FALSE(NullGetClears().empty());
        EXPECT_TRUE(NullGetClears().back().stencilCleared);

        const auto lines = ImmediateCalls(kPrimitiveLines);
        const auto fills = ImmediateCalls(kPrimitiveTriangles);
        ASSERT_GE(lines.size(), 1u);
        // Yellow outline (6 ends), then the cyan square (8 ends).
        const NullDrawCall& first = *lines[0];
        // Outline and square share one line call: three edges and four sides with two ends each
        // make 6 + 8 = 14 vertices. They are drawn whatever the box keeps of the triangle.
        ASSERT_EQ(14u, first.vertices.size());
        for (size_t i = 0; i < 14; ++i)
            EXPECT_EQ(i < 6 ? Float4(1, 1, 0, 1) : Float4(0, 1, 1, 1), first.vertices[i].colour) << i;
        EXPECT_TRUE(Near(Vector3{300, 200, 0}, first.vertices[6].position));
        EXPECT_TRUE(Near(Vector3{500, 200, 0}, first.vertices[7].position));
        // Vertex 8 starts the square's second side at the corner where vertex 7 ended the first,
        // so vertex 9 is the next new corner.
        EXPECT_TRUE(Near(Vector3{500, 400, 0}, first.vertices[9].position));

        // With nothing kept there must be no fill call at all, not one with zero vertices, and the
        // outline and square remain the only line call.
        if (c.fillVertices == 0) {
            EXPECT_TRUE(fills.empty());
            EXPECT_EQ(1u, lines.size()) << "no magenta outline";
            continue;
        }
        ASSERT_EQ(1u, fills.size());
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ(c.fillVertices, fills[0]->vertices.size());
        EXPECT_TRUE(AllColoured(*fills[0], Float4(1, 1, 1, 0.2f)));
        // The magenta lines go round each filled triangle, inner cuts included. Three fill
        // vertices give three edges of two ends, 6 line vertices, and the cut piece's 6 give 12.
        EXPECT_EQ(c.fillVertices * 2, lines[1]->vertices.size()) << "three edges a piece";
        EXPECT_TRUE(AllColoured(*lines[1], Float4(1, 0, 1, 0.5f)));
        // The kept pieces must stay within the box's pixels. The small margin allows for rounding
        // where an edge is cut.
        for (const NullVertex& v : fills[0]->vertices) {
            EXPECT_GE(v.position.x, 300.0f - 1e-3f);
            EXPECT_LE(v.position.x, 500.0f + 1e-3f);
            EXPECT_GE(v.position.y, 200.0f - 1e-3f);
            EXPECT_LE(v.position.y, 400.0f + 1e-3f);
        }
        // A triangle that needs no cutting keeps its corner order, so its first corner (-5, 0) is
        // still the first vertex. How a cut one is ordered is left open.
        if (c.keptWhole) {
            EXPECT_TRUE(Near(Vector3{350, 300, 0}, fills[0]->vertices[0].position));
        }
    }
}

// Models: the pool the program makes at start-up, and the piano the build
// makes (the model cache writes land in the scratch working folder).
class TestNormalTest : public UiTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up ends only that function, so this wrapper is needed to
        // stop here as well.
        ASSERT_NO_FATAL_FAILURE(UiTest::SetUp());
        ASSERT_TRUE(HasTreeData({"models/Velmoor/piano.mbm", "models/Velmoor/piano.png"}));
        CreateModelNodePool();
    }
    void TearDown() override {
        // Goes before the pool is destroyed, since cached models may still hold nodes from it. The
        // tests' own models and screens are locals and are already gone by now.
        ClearModelCache();
        DestroyModelNodePool();
        UiTest::TearDown();
    }
};

// A vertex buffer of the format holding the vertices' positions and normals
// at the format's offsets, other elements filled with a marker.
VertexBuffer MakeBuffer(const VertexFormat& format, const std::vector<std::pair<Vector3, Vector3>>& vertices) {
    VertexBuffer buffer;
    const int stride = GetVertexStride(format);
    // The gtest ASSERT macros need a function returning void, so this one uses EXPECT and then
    // leaves by hand when there are no bytes to write to.
    EXPECT_TRUE(buffer.Create(static_cast<int>(vertices.size()), format, stride, false, false));
    VertexBufferLock lock(&buffer, false);
    uint8_t* bytes = nullptr;
    EXPECT_TRUE(lock.GetPointer(&bytes));
    if (!bytes) return buffer;
    // Four 0x7F bytes read as a float give about 3.4e38, so a position or normal read from a wrong
    // offset is far from any wanted value.
    std::memset(bytes, 0x7F, vertices.size() * static_cast<size_t>(stride));
    for (size_t i = 0; i < vertices.size(); ++i) {
        int offset = 0;
        for (const VertexElement& e : format) {
            uint8_t* at = bytes + i * static_cast<size_t>(stride) + offset;
            if (e.usage == kUsagePosition) std::memcpy(at, &vertices[i].first, sizeof(Vector3));
            if (e.usage == kUsageNormal) std::memcpy(at, &vertices[i].second, sizeof(Vector3));
            // Moves past every element, including those left as marker. The offsets are running
            // sums of the element sizes, so the elements must lie in the format's order without
            // gaps.
            offset += VertexElementSize(e.type);
        }
    }
    return buffer;
}

TEST_F(TestNormalTest, LinesComeFromEachBufferLayoutBelowTheRoot) {
    Model model;
    model.CreateEmpty(false);
    ModelNode* root = model.GetRootNode();
    ASSERT_NE(nullptr, root);
    // The root's own mesh adds nothing.
    root->mesh.shared->parts.push_back(MeshPart{});
    // Had the root's mesh been walked, this vertex would show up as a fourth line.
    root->mesh.shared->parts.back().vertices = MakeBuffer(Pnt2Format(), {{{9, 9, 9}, {0, 0, 1}}});

    // A child moved by (10, 0, 0) and turned a quarter about z, with a
    // 28-byte coloured part and a 32-byte textured part.
    ModelNode* child = AllocModelNode();
    ASSERT_NE(nullptr, child);
    root->AddChild(child);
    child->SetPosition(Vector3{10, 0, 0}, true);
    // The matrix takes (x, y, z) to (-y, x, z): the child's +x becomes +y and its +y becomes -x.
    child->SetRotation(Matrix3{{0, -1, 0, 1, 0, 0, 0, 0, 1}}, true);
    child->mesh.shared->parts.push_back(MeshPart{});
    // The second normal has length 2 on purpose: it shows whether the walk rescales normals to
    // unit length.
    child->mesh.shared->parts.back().vertices =
        MakeBuffer(PncFormat(), {{{1, 0, 0}, {1, 0, 0}}, {{0, 2, 0}, {0, 2, 0}}});
    child->mesh.shared->parts.push_back(MeshPart{});
    child->mesh.shared->parts.back().vertices = MakeBuffer(Pnt2Format(), {{{0, 0, 3}, {0, 0, 1}}});
    // A part whose format has no normals adds nothing.
    const VertexFormat positionsOnly = {{kElementFloat3, kUsagePosition}};
    child->mesh.shared->parts.push_back(MeshPart{});
    child->mesh.shared->parts.back().vertices = MakeBuffer(positionsOnly, {{{5, 5, 5}, {}}});

    std::vector<CTestNormal::NormalLine> lines;
    // Lines come in the order of the parts and of the vertices within them. The vertex (0, 2, 0)
    // turns to (-2, 0, 0) and, moved by 10, lands on (8, 0, 0). Its normal is turned but not
    // moved, which gives (-2, 0, 0).
    CollectNormalLines(root, &lines);
    ASSERT_EQ(3u, lines.size());
    const CTestNormal::NormalLine want[3] = {
        {{10, 1, 0}, {0, 1, 0}}, {{8, 0, 0}, {-2, 0, 0}}, {{10, 0, 3}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Near(want[i].position, lines[i].position)) << i;
        EXPECT_TRUE(Near(want[i].normal, lines[i].normal)) << i << ": turned, not renormalised";
    }
    // Emptied first, so that a list still empty afterwards proves a null root adds nothing.
    lines.clear();
    CollectNormalLines(nullptr, &lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(TestNormalTest, PianoGivesALinePerVertexAndDrawsThem) {
    // The lines are ready once the screen is constructed; no update or render is needed before
    // reading them.
    auto screen = std::make_unique<CTestNormal>();
    EXPECT_EQ("CTestNormal", screen->GetName());
    const auto& lines = screen->GetNormalLines();
    ASSERT_GT(lines.size(), 1000u) << "the piano's vertices";
    // These are the model's own units, before the scale of fifteen: within 3 units of the middle
    // and standing on z = 0. ASSERT stops at the first bad vertex instead of reporting thousands.
    for (const auto& line : lines) {
        const float length = std::sqrt(line.normal.x * line.normal.x + line.normal.y * line.normal.y +
                                       line.normal.z * line.normal.z);
        ASSERT_NEAR(1.0f, length, 1e-3f);
        ASSERT_LT(std::fabs(line.position.x), 3.0f);
        ASSERT_LT(std::fabs(line.position.y), 3.0f);
        ASSERT_GT(line.position.z, -0.01f);
    }
    EXPECT_TRUE(Near(Vector3{0, 0, 60}, *screen->GetCamera().GetPosition()));
    EXPECT_TRUE(Near(Vector3{0, 20, 60}, *screen->GetCamera().GetTarget())) << "looking along +y";

    NullClearLog();
    screen->Render();
    const auto calls = ImmediateCalls(kPrimitiveLines);
    ASSERT_EQ(1u, calls.size());
    const NullDrawCall& call = *calls[0];
    ASSERT_EQ(lines.size() * 2, call.vertices.size());
    EXPECT_TRUE(AllColoured(call, Float4(1, 1, 1, 1)));
    EXPECT_TRUE(Near(lines[0].position, call.vertices[0].position));
    // A line runs from the vertex a tenth of its normal outwards. The vertices are logged
    // unscaled, so with the world matrix below it is 1.5 units long in the scene.
    const Vector3 tip{lines[0].position.x + 0.1f * lines[0].normal.x, lines[0].position.y + 0.1f * lines[0].normal.y,
                      lines[0].position.z + 0.1f * lines[0].normal.z};
    EXPECT_TRUE(Near(tip, call.vertices[1].position));
    // Placed at (0, 20, 50), fifteen times its size, both the model and its lines.
    const float wantWorld[16] = {15, 0, 0, 0, 0, 15, 0, 20, 0, 0, 15, 50, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(wantWorld[i], call.world.m[i]) << i;
    bool modelDrawn = false;
    for (const NullDrawCall& c : NullGetDrawCalls())
        if (c.kind != NullDrawKind::Immediate) {
            modelDrawn = true;
            EXPECT_EQ(kCullNone, c.cullMode);
        }
    // Without this the loop above would pass even if no model had been drawn.
    EXPECT_TRUE(modelDrawn);
}

TEST_F(TestNormalTest, MissingModelDrawsNothingOfIt) {
    // Locals go in reverse order, so the screen is destroyed first, then the working folder is
    // left, and only then does the scratch folder go.
    ScratchDir withoutThePiano;
    ScopedWorkingDir inside(withoutThePiano.Path());
    ASSERT_TRUE(inside.Active());
    auto screen = std::make_unique<CTestNormal>();
    EXPECT_TRUE(screen->GetNormalLines().empty());
    NullClearLog();
    Frame();
    screen->Update(0.016f);
    screen->Render();
    EXPECT_EQ(1u, NullGetClears().size());
    // Counts calls of every kind: without lines there is not even an empty line call. The single
    // clear shows that the frame was still rendered.
    EXPECT_TRUE(NullGetDrawCalls().empty());
}

// The particle screen's world needs the pools the program makes.
class TestParticlesTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        CreateModelNodePool();
        CreateCollisionPools();
    }
    void TearDown() override {
        // Undoes the set-up in reverse, with the model cache emptied while both pools still exist.
        ClearModelCache();
        DestroyCollisionPools();
        DestroyModelNodePool();
        UiTest::TearDown();
    }
    void Step(CScreen& screen) {
        Frame();
        screen.Update(0.016f);
    }
};

TEST_F(TestParticlesTest, HeldGStartsOneTrailAtTheTestPoint) {
    auto screen = std::make_unique<CTestParticles>();
    EXPECT_EQ("CTestParticles", screen->GetName());
    EXPECT_TRUE(Near(Vector3{10, 0, 1}, *screen->GetCamera().GetPosition()));
    EXPECT_TRUE(Near(Vector3{0, 0, 1}, *screen->GetCamera().GetTarget()));
    // Belongs to the screen's world, so it is valid only while the screen lives.
    ParticleManager& particles = *screen->GetWorld().GetParticleManager();
    Step(*screen);
    EXPECT_TRUE(particles.trails.empty());
    SetKey(kKeyG, true);
    for (int i = 0; i < 5; ++i) Step(*screen);
    ASSERT_EQ(1u, particles.trails.size()) << "one emitter, not one a frame";
    EXPECT_TRUE(Near(g_TestEmitterPosition, particles.trails.front().position));
    SetKey(kKeyG, false);
    // A frame with the key up is needed between the presses. Without it the key would still count
    // as held and no second trail would start.
    Step(*screen);
    SetKey(kKeyG, true);
    Step(*screen);
    EXPECT_EQ(2u, particles.trails.size()) << "a second press, a second emitter";
    EXPECT_TRUE(Near(Vector3{0, 0, 0}, g_TestEmitterPosition));
}

TEST_F(TestParticlesTest, DrawsOnlyTheThreeAxes) {
    auto screen = std::make_unique<CTestParticles>();
    // Puts a trail into the world first, so that the draw count below shows it is left out of the
    // picture.
    SetKey(kKeyG, true);
    Step(*screen);
    NullClearLog();
    screen->Render();
    ASSERT_EQ(1u, NullGetClears().size());
    const auto& calls = NullGetDrawCalls();
    // Takes in every kind of call, not just lines. Each axis is a call of its own, ten units from
    // the origin: x red, y green, z blue.
    ASSERT_EQ(3u, calls.size()) << "the axes and nothing of the world";
    const Vector3 ends[3] = {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    const uint32_t colours[3] = {ColorBytesToPacked(255, 0, 0, 255), ColorBytesToPacked(0, 255, 0, 255),
                                 ColorBytesToPacked(0, 0, 255, 255)};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(2u, calls[i].vertices.size());
        EXPECT_TRUE(Near(Vector3{0, 0, 0}, calls[i].vertices[0].position));
        EXPECT_TRUE(Near(ends[i], calls[i].vertices[1].position));
        EXPECT_TRUE(AllColoured(calls[i], colours[i])) << i;
    }
}

}  // namespace
