// HLSL programs on a real device: loading rules, the fixed-function
// fallback, uniforms and the standard matrices, checked by drawing.
#include "gfx_d3d9/d3d9_api.h"

#include "core/math/matrix.h"
#include "d3d9/d3d9_fixture.h"
#include "gfx/viewport.h"
#include "gfx_d3d9/d3d9_backend.h"
#include "support/scratch_dir.h"

namespace {

// Position through the first standard matrix, colour from the vertex.
const char* const kPassVertex =
    "float4x4 ModelViewProjectionMatrix;\n"
    "struct Out { float4 position : POSITION; float4 colour : COLOR0; float4 uv : TEXCOORD0; };\n"
    "Out main(float4 position : POSITION, float4 colour : COLOR0, float4 uv : TEXCOORD0)\n"
    "{ Out o; o.position = mul(ModelViewProjectionMatrix, position); o.colour = colour; o.uv = uv; return o; }\n";

// The colour tells which element of which matrix the shader received.
const char* const kMatrixVertex =
    "float4x4 ModelViewProjectionMatrix;\n"
    "float4x4 ModelMatrix;\n"
    "float4x4 ModelViewMatrix;\n"
    "struct Out { float4 position : POSITION; float4 colour : COLOR0; };\n"
    "Out main(float4 position : POSITION)\n"
    "{ Out o; o.position = mul(ModelViewProjectionMatrix, position);\n"
    "  o.colour = float4(ModelMatrix[0][3], ModelViewMatrix[3][0], ModelMatrix[3][0], 1); return o; }\n";

// Colour from a dot product and a normalisation: red 0.5.
const char* const kDotVertex =
    "float4x4 ModelViewProjectionMatrix;\n"
    "struct Out { float4 position : POSITION; float4 colour : COLOR0; };\n"
    "Out main(float4 position : POSITION)\n"
    "{ Out o; o.position = mul(ModelViewProjectionMatrix, position);\n"
    "  float3 n = normalize(float3(3, 0, 4));\n"
    "  o.colour = float4(dot(n, float3(0.625, 0, 0)) + 0.125, 0, 0, 1); return o; }\n";

// A pixel stage without texture sampling.
const char* const kTintPixel = "float4 Tint;\nfloat4 main(float4 colour : COLOR0) : COLOR0 { return Tint; }\n";

// A pixel stage that samples stage 0.
const char* const kSamplePixel =
    "sampler2D Atlas : register(s0);\n"
    "float4 main(float4 colour : COLOR0, float4 uv : TEXCOORD0) : COLOR0 { return tex2D(Atlas, uv.xy) * colour; }\n";

// The interpolated vertex colour as it is.
const char* const kColourPixel = "float4 main(float4 colour : COLOR0) : COLOR0 { return colour; }\n";

std::string Write(const ScratchDir& dir, const std::string& file, const char* text) {
    WriteWholeFile(dir.File(file), text);
    const std::string path = dir.File(file);
    return path.substr(0, path.rfind('.'));
}

}  // namespace

using D3d9Shaders = D3d9Test;

TEST_F(D3d9Shaders, TextShaderDrawsWhereTheFixedPipelineWould) {
    ShaderProgram text;
    ASSERT_TRUE(text.Load("data\\shaders\\gbfont", "")) << "data\\shaders\\gbfont.hlsl_v does not compile";
    text.Use();
    EXPECT_EQ(&text, g_CurrentShaderProgram);
    DrawRect(10, 10, 30, 30, 0xFFFF8000u);
    GfxUnbindShaderProgram();
    EXPECT_EQ(nullptr, g_CurrentShaderProgram);
    const std::vector<uint32_t> frame = CaptureBackBuffer();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(Near(frame[25 * kTestScreen + 25], 0xFF8000)) << Hex(frame[25 * kTestScreen + 25]);
    EXPECT_TRUE(Near(frame[5 * kTestScreen + 5], 0x000000));
    EXPECT_TRUE(Near(frame[45 * kTestScreen + 25], 0x000000));
}

TEST_F(D3d9Shaders, LoadingRules) {
    ScratchDir dir;
    const std::string pass = Write(dir, "pass.hlsl_v", kPassVertex);
    const std::string broken = Write(dir, "broken.hlsl_v", "float4 main( : POSITION { return 0; }\n");
    ShaderProgram p;
    EXPECT_FALSE(p.Load("", "")) << "two empty bases";
    EXPECT_FALSE(p.Load(broken, ""));
    EXPECT_FALSE(p.Load(dir.File("missing"), ""));
    EXPECT_TRUE(p.Load(pass, "")) << "a vertex stage alone";
    EXPECT_TRUE(p.IsLoaded());
    EXPECT_FALSE(p.Load(pass, dir.File("missing"))) << "a named pixel stage that does not compile";
    EXPECT_FALSE(p.IsLoaded());
    // Defines reach both stages.
    const std::string guarded = Write(dir, "guarded.hlsl_v",
                                      "#if !defined(FIRST) || !defined(SECOND)\n#error a define is missing\n#endif\n"
                                      "float4 main(float4 position : POSITION) : POSITION { return position; }\n");
    Write(dir, "guarded.hlsl_f",
          "#ifndef SECOND\n#error SECOND is missing\n#endif\n"
          "float4 main(float4 colour : COLOR0) : COLOR0 { return colour * SECOND; }\n");
    ShaderProgram defined;
    EXPECT_FALSE(defined.Load(guarded, guarded, {"FIRST"}));
    EXPECT_TRUE(defined.Load(guarded, guarded, {"FIRST", "SECOND"}));
    // An unloaded program selects the fixed-function pipeline.
    p.Use();
    EXPECT_EQ(nullptr, g_CurrentShaderProgram);
    DrawRect(10, 10, 20, 20, 0xFF00FF00u);
    EXPECT_TRUE(Near(ReadPixel(15, 15), 0x00FF00)) << Hex(ReadPixel(15, 15));
}

TEST_F(D3d9Shaders, PixelUniformsGoToThePixelStage) {
    ScratchDir dir;
    const std::string tint = Write(dir, "tint.hlsl_f", kTintPixel);
    ShaderProgram p;
    ASSERT_TRUE(p.Load("", tint));
    EXPECT_EQ(0, p.GetUniformLocation("Tint"));
    EXPECT_EQ(-1, p.GetUniformLocation("Nothing"));
    p.Use();
    const float green[4] = {0, 1, 0, 1};
    const float red[4] = {1, 0, 0, 1};
    p.SetUniform4fv("Tint", green);
    p.SetUniform4fv("Nothing", red);  // ignored
    DrawRect(10, 10, 20, 20, 0xFFFFFFFFu);
    GfxUnbindShaderProgram();
    EXPECT_TRUE(Near(ReadPixel(15, 15), 0x00FF00)) << Hex(ReadPixel(15, 15));
}

TEST_F(D3d9Shaders, StandardMatricesArriveWithTheDocumentedTransposes) {
    ScratchDir dir;
    const std::string matrices = Write(dir, "matrices.hlsl_v", kMatrixVertex);
    ShaderProgram p;
    ASSERT_TRUE(p.Load(matrices, ""));
    // World: a translation of half a unit along x (engine element 3).
    Matrix4 world;
    Matrix4Identity(&world);
    world.m[3] = 0.5f;
    p.Use();
    GfxSetWorldMatrix(&world);
    GfxUploadMatrixUniforms();
    DrawRect(10, 10, 30, 30, 0xFFFFFFFFu);
    GfxUnbindShaderProgram();
    // red = ModelMatrix row 0 column 3 (W as is), green = ModelViewMatrix
    // row 3 column 0 ((W V) transposed), blue = ModelMatrix row 3 column 0.
    EXPECT_TRUE(Near(ReadPixel(25, 25), 0x808000, 10)) << Hex(ReadPixel(25, 25));
}

TEST_F(D3d9Shaders, SamplingPixelStageOrItsFixedFunctionFallback) {
    ScratchDir dir;
    const std::string pass = Write(dir, "pass.hlsl_v", kPassVertex);
    const std::string sample = Write(dir, "sample.hlsl_f", kSamplePixel);
    Texture t;
    ASSERT_TRUE(t.Create(4, 4, kTextureRgba, 1, false));
    {
        TextureLock lock(&t, false, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) lock.SetPixel(x, y, 0xFF40C080u);
    }
    ShaderProgram p;
    const bool loaded = p.Load(pass, sample);
    if (!loaded) {
        // Wine 8's HLSL compiler has no tex2D: the program falls back to the
        // fixed-function pipeline, which modulates the texture the same way.
        std::printf(
            "note: the sampling pixel shader did not compile here (Wine's HLSL compiler lacks tex2D); "
            "checking the fixed-function fallback\n");
    }
    p.Use();
    EXPECT_EQ(loaded ? &p : nullptr, g_CurrentShaderProgram);
    t.Bind(0);
    DrawRect(10, 10, 30, 30, 0xFFFFFFFFu);
    GfxUnbindTexture(0);
    GfxUnbindShaderProgram();
    EXPECT_TRUE(Near(ReadPixel(25, 25), 0x40C080)) << Hex(ReadPixel(25, 25));
}

// A stage either compiles to code that computes what it says, or it does
// not load: Wine's compiler reports "not yet implemented" features (dot,
// normalize in these profiles) as messages while returning success and
// leaving the instructions out.
TEST_F(D3d9Shaders, AStageWithUntranslatedCodeDoesNotLoad) {
    ScratchDir dir;
    const std::string dotBase = Write(dir, "dot.hlsl_v", kDotVertex);
    ShaderProgram p;
    const bool loaded = p.Load(dotBase, "");
    p.Use();
    DrawRect(10, 10, 20, 20, 0xFF0000FFu);
    GfxUnbindShaderProgram();
    if (loaded) {
        // 0.6 x 0.625 + 0.125 = 0.5
        EXPECT_TRUE(Near(ReadPixel(15, 15), 0x800000, 10)) << "loaded but computed " << Hex(ReadPixel(15, 15));
    } else {
        std::printf("note: the dot/normalize vertex stage did not compile here (Wine's HLSL compiler)\n");
        EXPECT_TRUE(Near(ReadPixel(15, 15), 0x0000FF)) << "fixed-function fallback: " << Hex(ReadPixel(15, 15));
    }
}

// The standard matrices come from the projection as set: a vertex stage
// places a linear-filtered checker at its own size exactly where the fixed
// pipeline does, every pixel halfway between texels (mean grey), not on
// texel centres as a half-pixel shift of the uniforms would.
TEST_F(D3d9Shaders, VertexStageUsesTheProjectionAsSet) {
    ScratchDir dir;
    const std::string pass = Write(dir, "pass.hlsl_v", kPassVertex);
    Texture checker;
    ASSERT_TRUE(MakeLinearChecker(&checker));
    ShaderProgram p;
    ASSERT_TRUE(p.Load(pass, ""));
    p.Use();
    checker.Bind(0);
    DrawRect(16, 16, 8, 8, 0xFFFFFFFFu);
    GfxUnbindTexture(0);
    GfxUnbindShaderProgram();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(Near(ReadPixel(16 + x, 16 + y), 0x808080, 12)) << x << "," << y << " " << Hex(ReadPixel(16 + x, 16 + y));
    EXPECT_TRUE(Near(ReadPixel(15, 16), 0x000000, 0));
    EXPECT_TRUE(Near(ReadPixel(24, 16), 0x000000, 0));
}

// A buffer without colours (as every textured model is) gives a program
// that reads the vertex colour white, as OpenGL does; a buffer with
// colours gives its own, also when drawn after one without.
TEST_F(D3d9Shaders, BuffersWithoutColoursReadWhite) {
    ScratchDir dir;
    ShaderProgram p;
    ASSERT_TRUE(p.Load(Write(dir, "pass.hlsl_v", kPassVertex), Write(dir, "colour.hlsl_f", kColourPixel)));
    struct Plain {
        float x, y, z;
    };
    struct Coloured {
        float x, y, z;
        uint32_t colour;
    };
    const VertexFormat plainFormat = {{kElementFloat3, kUsagePosition}};
    const VertexFormat colouredFormat = {{kElementFloat3, kUsagePosition}, {kElementPackedColour, kUsageColour}};
    VertexBuffer plain, coloured;
    ASSERT_TRUE(plain.Create(3, plainFormat, sizeof(Plain), false, true));
    ASSERT_TRUE(coloured.Create(3, colouredFormat, sizeof(Coloured), false, true));
    {
        VertexBufferLock lock(&plain, false);
        Plain* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        v[0] = {10, 10, 0};
        v[1] = {50, 10, 0};
        v[2] = {10, 50, 0};
    }
    {
        VertexBufferLock lock(&coloured, false);
        Coloured* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        v[0] = {110, 10, 0, 0xFFFF0000u};
        v[1] = {150, 10, 0, 0xFFFF0000u};
        v[2] = {110, 50, 0, 0xFFFF0000u};
    }
    p.Use();
    plain.Bind();
    GfxDrawTriangles(1, 0);
    coloured.Bind();
    GfxDrawTriangles(1, 0);
    EXPECT_TRUE(Near(ReadPixel(18, 18), 0xFFFFFF)) << Hex(ReadPixel(18, 18));
    EXPECT_TRUE(Near(ReadPixel(118, 18), 0xFF0000)) << Hex(ReadPixel(118, 18));
    GfxClear(0xFF000000u, true, true, false, 0);
    plain.Bind();
    GfxDrawTriangles(1, 0);
    GfxUnbindShaderProgram();
    EXPECT_TRUE(Near(ReadPixel(18, 18), 0xFFFFFF)) << "after a coloured buffer: " << Hex(ReadPixel(18, 18));
}
