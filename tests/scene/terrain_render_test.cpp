// Drawing the terrain against the recording renderer: detail levels and
// texture bands by distance, the nearest-first order, culling, the ground
// shader ladder and the "debugterrain" view.
#include <filesystem>
#include <fstream>

#include "core/math/vector.h"
#include "gfx/camera/spring_camera.h"
#include "gfx_null/null_backend.h"
#include "gfx_null/null_internal.h"
#include "platform/files.h"
#include "scene/lighting_manager.h"
#include "scene/scene_test_support.h"
#include "scene/terrain_fixture.h"
#include "scene/visibility_updater.h"
#include "support/scratch_dir.h"
#include "tools/common/png_writer.h"

namespace {

namespace fs = std::filesystem;

// Turns the game path into a host path and creates its folders first, since an ofstream can't open
// a file in a folder that doesn't exist. Binary mode keeps each "\n" a single byte on every
// platform.
void WriteFile(const std::string& gamePath, const std::string& text) {
    const fs::path p = HostPath(gamePath);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Writes a 4 x 4 image with three channels, 48 bytes all of 128. The ASSERT inside leaves only
// this helper on failure; the calling test carries on with the failure recorded.
void WriteImage(const std::string& gamePath) {
    fs::create_directories(fs::path(HostPath(gamePath)).parent_path());
    const std::vector<uint8_t> pixels(4 * 4 * 3, 128);
    ASSERT_TRUE(png_writer::WriteFile(HostPath(gamePath), 4, 4, 3, pixels));
}

// A texture set of four tiny slices.
void WriteSet(const std::string& name) {
    std::string list;
    for (int i = 0; i < 4; ++i) {
        const std::string slice = name + "_" + std::to_string(i) + ".png";
        WriteImage("data\\models\\land\\" + slice);
        list += slice + "\n";
    }
    // The list holds bare slice names, one per line and without the folder, for instance
    // landtest_0.png to landtest_3.png. The ladder test later expects a texture depth of 4 from
    // it.
    WriteFile("data\\models\\land\\" + name + ".t3d", list);
}

// The vertex file is written in every case and the fragment file only on request, because the two
// "_simp" programs are set up with a vertex file alone.
void WriteShader(const std::string& base, bool fragment) {
    WriteFile("data\\shaders\\" + base + ".glsl_v", "void main() {}\n");
    if (fragment) WriteFile("data\\shaders\\" + base + ".glsl_f", "void main() {}\n");
}

// These two give the shared record behind a texture or a mesh's vertices, which the recorded draw
// calls hold as plain pointers, so a test can tell which object was drawn. The mesh version looks
// at the first part only, and at(0) throws if there is none.
const void* Record(const Texture& t) { return t.shared; }
const void* Record(const Mesh* m) { return m->shared->parts.at(0).vertices.shared; }

class TerrainRenderTest : public SceneTest {
protected:
    // Distinct textures for the three bands.
    static void GiveBandTextures(Terrain& t) {
        // Each band gets its own Create call and so its own record. If the bands shared one, as
        // they do when the terrain falls back to a single image, the band checks could not tell
        // them apart.
        for (Texture* texture : {&t.nearTexture, &t.midTexture, &t.farTexture})
            ASSERT_TRUE(texture->Create(4, 4, kTextureRgba, 1, false));
    }
};

// Hangs the camera straight above the centre of the only segment's sphere, so that the distance in
// the table is exactly the camera's distance. The table brackets each switch: near to mid between
// 120 and 121, mid to far between 250 and 255, level 0 to 1 between 260 and 265, level 1 to 2
// between 540 and 541. Forcing low detail gives level 2 and the far band even at 100.
TEST_F(TerrainRenderTest, DetailAndTextureBandsByDistance) {
    Terrain t(nullptr);
    MakeHeightFieldTerrain(t, -20, -20, 40, 8, 1, FlatGround, 0.375f);
    GiveBandTextures(t);
    ASSERT_EQ(t.segments.size(), 1u);
    const TerrainSegmentRecord& r = t.segments[0];
    const Vector3 centre = r.collision->GetSphere().centre;
    struct Case {
        float distance;
        bool forceLow;
        int level;
        int band;  // 0 near, 1 mid, 2 far
    } const cases[] = {
        {100, false, 0, 0}, {120, false, 0, 0}, {121, false, 0, 1}, {250, false, 0, 1}, {255, false, 0, 2},
        {260, false, 0, 2}, {265, false, 1, 2}, {540, false, 1, 2}, {541, false, 2, 2}, {100, true, 2, 2},
    };
    const Mesh* levels[3] = {r.level0, r.level1, r.level2};
    const Texture* bands[3] = {&t.nearTexture, &t.midTexture, &t.farTexture};
    for (const Case& c : cases) {
        // The view runs along z here, so the up vector has to be y; an up vector parallel to the
        // view would leave the camera without a defined roll.
        SpringCamera camera(Vector3{centre.x, centre.y, centre.z + c.distance}, centre, Vector3{0, 1, 0});
        camera.MakeCurrent(nullptr, false);
        // The log gathers draws until it is cleared, so without this the count of one below would
        // fail from the second case on.
        NullClearLog();
        t.Render(c.forceLow);
        ASSERT_EQ(NullGetDrawCalls().size(), 1u) << c.distance;
        const NullDrawCall& call = NullGetDrawCalls()[0];
        EXPECT_EQ(call.vertexBuffer, Record(levels[c.level])) << c.distance << " level " << c.level;
        EXPECT_EQ(call.textures[0], Record(*bands[c.band])) << c.distance << " band " << c.band;
    }
}

// Checks the order first without a culler, where all 4 x 4 segments are drawn, then the culling
// with two cameras, one facing away from the terrain and one standing on it.
TEST_F(TerrainRenderTest, NearestFirstAndWhollyHiddenSegmentsLeftOut) {
    Terrain t(nullptr);
    MakeHeightFieldTerrain(t, -64, -64, 128, 16, 4, FlatGround, 0.375f);
    GiveBandTextures(t);
    // Over the south-west corner, looking north-east along the ground.
    SpringCamera camera(Vector3{-70, -70, 20}, Vector3{0, 0, 0}, Vector3{0, 0, 1});
    camera.MakeCurrent(nullptr, false);
    NullClearLog();
    t.Render(false);
    ASSERT_EQ(NullGetDrawCalls().size(), 16u) << "without a culler every segment is drawn";
    // Starts below any possible distance, so the first segment always passes.
    float last = -1;
    for (const NullDrawCall& call : NullGetDrawCalls()) {
        // Finds the segment a draw belongs to by its vertex buffer. All three levels are compared,
        // as the level drawn depends on the distance; s ends at the segment count if nothing
        // matches, which the assertion after the loop catches.
        size_t s = 0;
        while (s < t.segments.size() && Record(t.segments[s].level0) != call.vertexBuffer &&
               Record(t.segments[s].level1) != call.vertexBuffer && Record(t.segments[s].level2) != call.vertexBuffer)
            ++s;
        ASSERT_LT(s, t.segments.size());
        // The vector from the camera at (-70, -70, 20) to the sphere's centre; subtracting the
        // negative coordinates turns into adding 70.
        const float d = Vector3Length(Vector3{t.segments[s].collision->GetSphere().centre.x + 70,
                                              t.segments[s].collision->GetSphere().centre.y + 70,
                                              t.segments[s].collision->GetSphere().centre.z - 20});
        // Equal distances are allowed: the camera sits on the diagonal of a flat square, so
        // segments mirrored across that diagonal are equally far away.
        EXPECT_GE(d, last);
        last = d;
    }
    // With the culler: looking away from the terrain, nothing is drawn;
    // looking at it, segments behind the camera go.
    VisibilityUpdater culler(nullptr);
    culler.AddFrustum();
    t.SetVisibilityUpdater(&culler);
    Matrix4 projection;
    BuildPerspectiveMatrix(&projection, 3.14159265f / 4, 0.75f, 1.0f, 12500.0f);
    SpringCamera away(Vector3{-300, -300, 20}, Vector3{-600, -600, 20}, Vector3{0, 0, 1});
    away.MakeCurrent(nullptr, false);
    // BuildFrustum is given no camera, so the order matters: make the camera current, build the
    // frustum, then render. The camera at (-300, -300) looks further out, with the whole terrain,
    // -64 to 64, behind it.
    culler.BuildFrustum(&projection, 12500.0f, 2.0f, 0);
    NullClearLog();
    t.Render(false);
    EXPECT_EQ(NullGetDrawCalls().size(), 0u);
    // The segments are 32 wide, so their centres lie at x = -48, -16, 16 and 48. From x = 40,
    // looking towards +x, the two columns with negative centres are well behind the camera and
    // must not be drawn.
    SpringCamera middle(Vector3{40, 0, 10}, Vector3{100, 0, 0}, Vector3{0, 0, 1});
    middle.MakeCurrent(nullptr, false);
    culler.BuildFrustum(&projection, 12500.0f, 2.0f, 0);
    NullClearLog();
    t.Render(false);
    EXPECT_GE(NullGetDrawCalls().size(), 2u);
    // Matching level 0 alone is enough here: from this camera the segments are roughly 100 units
    // away at most, far below the distance where level 1 starts.
    for (const NullDrawCall& call : NullGetDrawCalls())
        for (const TerrainSegmentRecord& r : t.segments)
            if (Record(r.level0) == call.vertexBuffer) {
                EXPECT_GT(r.collision->GetSphere().centre.x, 0.0f);
            }
}

// Each case lays out its own data folder and settings and then constructs a Terrain, whose
// constructor picks the program and textures. A missing program makes it step down to the next one
// present: quality 3 without "3" gives level 2, and quality 2 with only "0" gives level 0.
TEST_F(TerrainRenderTest, TheGroundShaderLadder) {
    struct Case {
        const char* what;
        int quality, terrainOption;
        bool sets;                // the four texture sets exist
        const char* shaders;      // which ground programs exist: 3 2 1 0 b(ad)
        // -1 stands for no ground program loaded at all. Level 0 covers both simple programs, so
        // the "b" case reports 0 as well, but without the texture sets.
        int level;
        bool texturesLoaded;
        // Follows the quality asked for, not the level reached: "only the simplest program" ends
        // at level 0 and still has its bump texture, while quality 0 has none.
        bool bump;
    } const cases[] = {
        {"all, quality 2", 2, 1, true, "3210b", 2, true, true},
        {"all, quality 3", 3, 1, true, "3210b", 3, true, true},
        {"quality 3 without its program", 3, 1, true, "210b", 2, true, true},
        {"quality 1", 1, 1, true, "3210b", 1, true, false},
        {"quality 0", 0, 1, true, "3210b", 0, true, false},
        {"only the simplest program", 2, 1, true, "0b", 0, true, true},
        {"terrain option 0", 2, 0, true, "3210b", 0, false, false},
        {"no texture sets", 2, 1, false, "3210b", 0, false, false},
        {"no 3D program at all", 2, 1, true, "b", 0, false, false},
        {"nothing at all", 2, 1, true, "", -1, false, false},
    };
    for (const Case& c : cases) {
        // Files left from the previous case would let a program or set be found that this case
        // says is missing.
        RemoveTree(HostPath("data"));
        if (c.sets)
            for (const char* set : {"landtest", "landtest-s0", "landtest-s1", "landtest_norm"}) WriteSet(set);
        // Written in every case, since it is the single image all three bands fall back to when
        // the sets aren't used.
        WriteImage("data\\models\\land\\Grass3.png");
        const std::string have = c.shaders;
        if (have.find('3') != std::string::npos) WriteShader("ground_3d_rc_pl_bump", true);
        if (have.find('2') != std::string::npos) WriteShader("ground_3d_pl_bump", true);
        if (have.find('1') != std::string::npos) WriteShader("ground_3d_pl", true);
        if (have.find('0') != std::string::npos) WriteShader("ground_3d_simp", false);
        if (have.find('b') != std::string::npos) WriteShader("ground_bad_simp", false);
        // Both settings must be in place before the Terrain below is constructed.
        g_Settings.shaderQuality = c.quality;
        g_Settings.terrainOption = c.terrainOption;
        Terrain t(nullptr);
        EXPECT_EQ(t.groundShaderLevel, c.level) << c.what;
        EXPECT_EQ(t.texturesLoaded, c.texturesLoaded) << c.what;
        EXPECT_EQ(t.groundShader.IsLoaded(), c.level >= 0) << c.what;
        EXPECT_EQ(!t.bumpTexture.IsEmpty(), c.bump) << c.what;
        if (c.texturesLoaded) {
            EXPECT_EQ(t.nearTexture.GetName(), "data\\models\\land\\landtest.t3d") << c.what;
            EXPECT_EQ(t.nearTexture.GetDepth(), 4) << c.what;
            EXPECT_EQ(t.farTexture.GetName(), "data\\models\\land\\landtest-s1.t3d") << c.what;
            // Repeats across the ground, not from one material to the next.
            EXPECT_TRUE(t.nearTexture.shared->wrapU && t.nearTexture.shared->wrapV) << c.what;
            EXPECT_FALSE(t.nearTexture.shared->wrapW) << c.what;
            EXPECT_TRUE(t.midTexture.shared->wrapW) << c.what;
        } else {
            EXPECT_EQ(t.nearTexture.GetName(), "data\\models\\land\\Grass3.png") << c.what;
            // In the fallback the bands share one record rather than loading the image three
            // times.
            EXPECT_EQ(t.midTexture.shared, t.nearTexture.shared) << c.what;
            EXPECT_EQ(t.farTexture.shared, t.nearTexture.shared) << c.what;
        }
    }
}

// With only the bump program on disk, quality 2 lands on level 2. The terrain then keeps two
// builds of it, one with NO_POINT_LIGHTS defined, and chooses between them at each Render.
TEST_F(TerrainRenderTest, SamplersAndLightsOfTheGroundProgram) {
    WriteSet("landtest");
    WriteSet("landtest-s0");
    WriteSet("landtest-s1");
    WriteSet("landtest_norm");
    WriteShader("ground_3d_pl_bump", true);
    g_Settings.shaderQuality = 2;
    g_Settings.terrainOption = 1;
    FakeWorld world;
    LightingManager lighting(&world);
    // The lighting is attached and updated before the Terrain is made with this world. The Terrain
    // is declared after both, so it is also destroyed before them.
    world.lighting = &lighting;
    lighting.Update(0.0f);
    Terrain t(&world);
    ASSERT_EQ(t.groundShaderLevel, 2);
    EXPECT_EQ(NullGetDefines(t.groundShaderNoPointLights), std::vector<std::string>{"NO_POINT_LIGHTS"});
    MakeHeightFieldTerrain(t, -20, -20, 40, 8, 1, FlatGround, 0.375f);
    SpringCamera camera(Vector3{0, 0, 50}, Vector3{0, 0, 0}, Vector3{0, 1, 0});
    camera.MakeCurrent(nullptr, false);
    // No point light lit: the program without them; one lit: the full one.
    for (const bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "a point light lit" : "no point light lit");
        if (lit) {
            // The added light is never removed, so the unlit pass has to run first. The update
            // that follows takes it in before the draw.
            lighting.AddSteadyLight(Vector3{0, 0, 2}, Vector3{1, 1, 1});
            lighting.Update(0.0f);
        }
        // A reference, not a copy, because the draw call is compared with the address of the
        // terrain's own program.
        const ShaderProgram& program = lit ? t.groundShader : t.groundShaderNoPointLights;
        NullClearLog();
        t.Render(false);
        ASSERT_EQ(NullGetDrawCalls().size(), 1u);
        EXPECT_EQ(NullGetDrawCalls()[0].program, &program);
        EXPECT_EQ(NullGetSampler(program, "landTex"), 0);
        EXPECT_EQ(NullGetSampler(program, "txtBump"), 1);
        EXPECT_EQ(NullGetDrawCalls()[0].textures[1], t.bumpTexture.shared);
        // Only checks that the uniforms were sent, in both passes, and not which values they hold.
        EXPECT_FALSE(NullGetUniform(program, "light0Dir").empty());
        EXPECT_FALSE(NullGetUniform(program, "pl0Clr").empty());
        // The bump map goes afterwards.
        EXPECT_EQ(NullGetBoundTexture(1), nullptr);
    }
}

// Draws once with the view off, expecting the 16 segments, then eight frames with it on. The lines
// must appear in each of those frames and the ground in exactly half.
TEST_F(TerrainRenderTest, DebugViewBlinksTheGroundUnderItsNormalLines) {
    ScopedDebugPane pane(m_scratch->File("dpane.history"));
    Terrain t(nullptr);
    MakeHeightFieldTerrain(t, -64, -64, 128, 16, 4, Hills, 0.375f);
    SpringCamera camera(Vector3{0, 0, 50}, Vector3{0, 0, 0}, Vector3{0, 1, 0});
    camera.MakeCurrent(nullptr, false);
    NullClearLog();
    t.Render(false);
    EXPECT_EQ(NullGetDrawCalls().size(), 16u) << "the debug view is off by default";
    pane.Set(DebugState::DebugTerrain, true);
    int groundFrames = 0;
    for (int frame = 0; frame < 8; ++frame) {
        NullClearLog();
        t.Render(false);
        const std::vector<NullDrawCall>& calls = NullGetDrawCalls();
        ASSERT_FALSE(calls.empty());
        // The lines come first, every frame: a 170 x 170 square, one line
        // every 0.7 units.
        EXPECT_EQ(calls[0].primitive, kPrimitiveLines);
        // 170 / 0.7 is about 242.9, so 243 lines a side and 59049 in all. The tolerance of 486
        // absorbs rounding at the edges: 242 x 242 = 58564 still passes.
        EXPECT_NEAR(calls[0].primitiveCount, 243 * 243, 2 * 243);
        // The lines make up the first call, so any further call means the ground was drawn in that
        // frame too.
        groundFrames += calls.size() > 1 ? 1 : 0;
    }
    EXPECT_EQ(groundFrames, 4);
}

}  // namespace
