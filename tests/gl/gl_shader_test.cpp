// GLSL programs: every shader of the game compiles and links behind the
// prelude; the loading rules; the standard matrix uniforms and samplers.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/math/matrix.h"
#include "gfx/viewport.h"
#include "gfx_gl/gl_api.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"
#include "gl/gl_context_fixture.h"
#include "platform/gl_context.h"
#include "support/scratch_dir.h"

namespace {

struct StageFile {
    std::string base;  // data\shaders\name
    bool vertex;
};

std::vector<StageFile> ShaderFiles() {
    std::vector<StageFile> files;
    DIR* dir = opendir("data/shaders");
    if (!dir) return files;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string ext = name.substr(dot);
        if (ext == ".glsl_v" || ext == ".glsl_f")
            files.push_back({"data\\shaders\\" + name.substr(0, dot), ext == ".glsl_v"});
    }
    closedir(dir);
    std::sort(files.begin(), files.end(), [](const StageFile& a, const StageFile& b) { return a.base < b.base; });
    return files;
}

std::vector<float> ReadUniform(const ShaderProgram& program, const char* name, int count) {
    typedef void(APIENTRYP GetUniform)(GLhandleARB, GLint, GLfloat*);
    static GetUniform get = reinterpret_cast<GetUniform>(PlatformGlGetProcAddress("glGetUniformfvARB"));
    std::vector<float> values(size_t(count), -99.0f);
    const GLint at = g_GlEntry.glGetUniformLocationARB(program.data->program, name);
    if (get && at != -1) get(program.data->program, at, values.data());
    return values;
}

// A scratch stage file; returns its base (path without the extension).
std::string WriteStage(const ScratchDir& dir, const std::string& name, const char* ext, const std::string& text) {
    const std::string base = dir.File(name);
    EXPECT_TRUE(WriteWholeFile(base + ext, text));
    return base;
}

const char* kColourFragment =
    "uniform vec4 tint;\n"
    "void main() { gl_FragColor = tint; }\n";

const char* kStandardVertex =
    "uniform mat4 ModelMatrix;\n"
    "uniform mat4 ModelView;\n"
    "uniform mat4 ViewProjectionMatrix;\n"
    "uniform mat3 WorldRotMatrix;\n"
    "void main() {\n"
    "    gl_Position = ViewProjectionMatrix * (ModelMatrix * gl_Vertex);\n"
    "    gl_FrontColor = vec4(WorldRotMatrix * gl_Normal, 1.0) + (ModelView * gl_Vertex) * 0.001;\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "}\n";

Matrix4 Translation(float x, float y, float z) {
    Matrix4 m;
    Matrix4Identity(&m);
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

}  // namespace

// Every GLSL stage of the game compiles behind the prelude and links.
TEST_F(GlTest, EveryGameShaderCompilesAndLinks) {
    const std::vector<StageFile> files = ShaderFiles();
    ASSERT_FALSE(files.empty()) << "no shaders under data/shaders";
    bool sawText = false;
    for (const StageFile& f : files) {
        ShaderProgram program;
        const bool ok = f.vertex ? program.Load(f.base, "") : program.Load("", f.base);
        EXPECT_TRUE(ok) << f.base << (f.vertex ? ".glsl_v" : ".glsl_f");
        sawText = sawText || f.base == "data\\shaders\\gbfont";
    }
    EXPECT_TRUE(sawText) << "the text shader is missing";
    // Pairs that share a base name link together, with and without their
    // point lights.
    for (size_t i = 0; i + 1 < files.size(); ++i) {
        if (files[i].base != files[i + 1].base) continue;
        ShaderProgram program;
        EXPECT_TRUE(program.Load(files[i].base, files[i].base)) << files[i].base;
        EXPECT_TRUE(program.Load(files[i].base, files[i].base, {"NO_POINT_LIGHTS"})) << files[i].base;
    }
}

TEST_F(GlTest, ShaderLoadingRules) {
    ScratchDir dir;
    const std::string frag = WriteStage(dir, "tint", ".glsl_f", kColourFragment);
    const std::string bad = WriteStage(dir, "bad", ".glsl_v", "void main() { gl_Position = 1.0; }\n");
    const std::string empty = WriteStage(dir, "empty", ".glsl_v", "");
    // A good fragment stage behind more than a megabyte of comment: no
    // shader is that large, so the file is refused unread.
    const std::string huge =
        WriteStage(dir, "huge", ".glsl_f", "// " + std::string(size_t(1) << 20, 'x') + "\n" + kColourFragment);
    ShaderProgram program;
    EXPECT_TRUE(program.Load("", frag));  // a fragment-only program
    EXPECT_TRUE(program.IsLoaded());
    EXPECT_FALSE(program.Load(bad, frag));  // a failing named stage fails the whole
    EXPECT_FALSE(program.IsLoaded());
    EXPECT_FALSE(program.Load(empty, ""));
    EXPECT_FALSE(program.Load(dir.File("missing"), ""));
    EXPECT_FALSE(program.Load("", ""));
    EXPECT_FALSE(program.Load(frag, ""));  // tint.glsl_v does not exist
    EXPECT_FALSE(program.Load("", huge));
    TakeGlError();

    // Defines reach both stages, after the prelude's version line.
    const std::string guarded = WriteStage(dir, "guarded", ".glsl_v",
                                           "#if !defined(FIRST) || !defined(SECOND)\n#error a define is missing\n#endif\n"
                                           "void main() { gl_Position = gl_Vertex; }\n");
    WriteStage(dir, "guarded", ".glsl_f",
               "#ifndef SECOND\n#error SECOND is missing\n#endif\nvoid main() { gl_FragColor = vec4(SECOND); }\n");
    ShaderProgram defined;
    EXPECT_FALSE(defined.Load(guarded, guarded, {"FIRST"}));
    EXPECT_TRUE(defined.Load(guarded, guarded, {"FIRST", "SECOND"}));
    TakeGlError();

    // Using a program that failed selects the fixed-function pipeline.
    ShaderProgram good;
    ASSERT_TRUE(good.Load("", frag));
    good.Use();
    EXPECT_EQ(&good, g_CurrentShaderProgram);
    program.Use();
    EXPECT_EQ(nullptr, g_CurrentShaderProgram);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
}

// The standard uniforms hold what the shaders rely on: ModelMatrix the
// world matrix, ModelView the view as stored, ViewProjectionMatrix the
// projection times the view, WorldRotMatrix the world's rotation.
TEST_F(GlTest, StandardMatrixUniformsHoldTheTransforms) {
    ScratchDir dir;
    const std::string vert = WriteStage(dir, "standard", ".glsl_v", kStandardVertex);
    ShaderProgram program;
    ASSERT_TRUE(program.Load(vert, ""));
    Matrix4 world, view, projection;
    for (int i = 0; i < 16; ++i) {
        world.m[i] = float(i + 1);
        view.m[i] = float(20 - i);
        projection.m[i] = float(i % 5);
    }
    GfxSetWorldMatrix(&world);
    GfxSetViewMatrix(&view);
    GfxSetProjectionMatrix(&projection);
    program.Use();

    // Matrices read back column by column.
    Matrix4 worldT;
    Matrix4Transpose(&worldT, world);
    const std::vector<float> model = ReadUniform(program, "ModelMatrix", 16);
    const std::vector<float> modelView = ReadUniform(program, "ModelView", 16);
    const std::vector<float> viewProjection = ReadUniform(program, "ViewProjectionMatrix", 16);
    const Matrix4 vp = GlViewProjectionMatrix(view, projection);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(worldT.m[i], model[i]) << i;
        EXPECT_FLOAT_EQ(view.m[i], modelView[i]) << i;
        EXPECT_FLOAT_EQ(vp.m[i], viewProjection[i]) << i;
    }
    const std::vector<float> rotation = ReadUniform(program, "WorldRotMatrix", 9);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(world.m[4 * r + c], rotation[3 * c + r]) << r << c;

    // A later transform change reaches the program through the upload.
    const Matrix4 moved = Translation(1, 2, 3);
    GfxSetWorldMatrix(&moved);
    GfxUploadMatrixUniforms();
    EXPECT_FLOAT_EQ(2.0f, ReadUniform(program, "ModelMatrix", 16)[13]);
    GfxUnbindShaderProgram();
    EXPECT_EQ(nullptr, g_CurrentShaderProgram);
}

// With those uniforms a shader places geometry where the fixed-function
// pipeline does; a program without some of them loads and uploads fine.
TEST_F(GlTest, ShaderTransformsMatchTheFixedFunctionPipeline) {
    ScratchDir dir;
    const std::string vert = WriteStage(dir, "standard", ".glsl_v", kStandardVertex);
    const std::string frag = WriteStage(dir, "tint", ".glsl_f", kColourFragment);
    const std::string partial = WriteStage(dir, "partial", ".glsl_v",
                                           "uniform mat4 ModelMatrix;\n"
                                           "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex"
                                           " + ModelMatrix[0] * 0.0; }\n");
    ShaderProgram program;
    ASSERT_TRUE(program.Load(vert, frag));
    GfxSetEnabled(kRenderCapDepthTest, false);
    const Matrix4 moved = Translation(100, 50, 0);
    GfxSetWorldMatrix(&moved);
    program.Use();
    const float green[4] = {0, 1, 0, 1};
    program.SetUniform4fv("tint", green);
    program.SetUniform4fv("no such uniform", green);  // ignored
    DrawRect(10, 10, 20, 20, 0xFFFFFFFFu);
    EXPECT_TRUE(Near(ReadPixel(120, 70), 0, 255, 0));
    EXPECT_TRUE(Near(ReadPixel(20, 20), 0, 0, 0));
    GfxUnbindShaderProgram();

    ShaderProgram withoutRotation;
    ASSERT_TRUE(withoutRotation.Load(partial, ""));
    EXPECT_EQ(-1, withoutRotation.GetUniformLocation("WorldRotMatrix"));
    withoutRotation.Use();
    GfxUnbindShaderProgram();
}

// In OpenGL SetSampler is what binds a sampler to a texture stage.
TEST_F(GlTest, SamplerFollowsTheStageItIsSetTo) {
    ScratchDir dir;
    const std::string frag = WriteStage(dir, "sample", ".glsl_f",
                                        "uniform sampler2D picture;\n"
                                        "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].xy); }\n");
    Texture red, blue;
    ASSERT_TRUE(red.Create(4, 4, kTextureRgba, 1, false));
    ASSERT_TRUE(blue.Create(4, 4, kTextureRgba, 1, false));
    for (auto [texture, colour] : {std::pair<Texture*, uint32_t>{&red, 0xFFFF0000u}, {&blue, 0xFF0000FFu}}) {
        TextureLock lock(texture, false, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) lock.SetPixel(x, y, colour);
    }
    red.Bind(0);
    blue.Bind(1);
    ShaderProgram program;
    ASSERT_TRUE(program.Load("", frag));
    program.Use();
    GfxSetEnabled(kRenderCapDepthTest, false);
    program.SetSampler("picture", 1);
    DrawRect(0, 0, 50, 50, 0xFFFFFFFFu);
    EXPECT_TRUE(Near(ReadPixel(25, 25), 0, 0, 255));
    program.SetSampler("picture", 0);
    DrawRect(0, 0, 50, 50, 0xFFFFFFFFu);
    EXPECT_TRUE(Near(ReadPixel(25, 25), 255, 0, 0));
    GfxUnbindShaderProgram();
    GfxUnbindTexture(1);
    GfxUnbindTexture(0);
}
