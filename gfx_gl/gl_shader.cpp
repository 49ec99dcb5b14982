// GLSL shader programs through the ARB shader-object extensions. Each stage
// is compiled from the shared prelude "data\shaders\glsl_base.glsl", a
// newline, a "#define NAME 1" line for each define and the stage's file
// (base + ".glsl_v" or ".glsl_f").
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"
#include "platform/files.h"

namespace {

// Read by the first CompileStage and then kept, so later changes to the file are not seen while
// the program runs. If the read fails it stays empty, and the next stage tries again.
std::string g_prelude;

// Far beyond any stage the game has; a larger file is not a shader.
constexpr size_t kMaxShaderFileBytes = size_t(1) << 20;

// The whole file in byte mode; empty when missing, unreadable or larger
// than a shader can be.
std::string ReadShaderFile(const std::string& gamePath) {
    // The smart pointer closes the file on every return path and skips the close when the file
    // could not be opened.
    std::unique_ptr<FILE, int (*)(FILE*)> f(OpenGameFile(gamePath, "rb"), &std::fclose);
    if (!f) return std::string();
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f.get())) > 0) {
        // Checked before appending, so text never grows beyond the limit. The caller cannot tell
        // an oversized file from a missing one.
        if (text.size() + n > kMaxShaderFileBytes) return std::string();
        text.append(buffer, n);
    }
    // fread returns 0 both at the end and on an error; this keeps a half-read file from being
    // compiled.
    if (std::ferror(f.get())) return std::string();
    return text;
}

int CountNewlines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Guards the calls through the ARB entry points. InfoLog and CompileStage do not test it and rely
// on Load having done so.
bool Usable() { return g_GlCaps.shaders && GlOnContextThread(); }

// The object's info log (when longer than one character).
std::string InfoLog(GLhandleARB object) {
    GLint length = 0;
    g_GlEntry.glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    // The reported length includes the terminating zero, so 1 already means an empty log.
    if (length <= 1) return std::string();
    std::string log(size_t(length), '\0');
    GLsizei written = 0;
    g_GlEntry.glGetInfoLogARB(object, length, &written, &log[0]);
    // written does not count the terminator, so this trims the string to the text actually
    // delivered.
    log.resize(size_t(written > 0 ? written : 0));
    return log;
}

// One stage; 0 when the file is missing or empty, does not compile, or
// would run on the processor.
GLhandleARB CompileStage(const std::string& path, GLenum type, const std::vector<std::string>& defines) {
    if (g_prelude.empty()) g_prelude = ReadShaderFile("data\\shaders\\glsl_base.glsl");
    const std::string file = ReadShaderFile(path);
    if (file.empty()) return 0;
    std::string defineLines;
    for (const std::string& name : defines) defineLines += "#define " + name + " 1\n";
    // The defines come after the prelude, so conditionals in the prelude do not see them, while
    // those in the stage's file do. An empty prelude is no error; its joining newline remains.
    const std::string source = g_prelude + "\n" + defineLines + file;
    GLhandleARB shader = g_GlEntry.glCreateShaderObjectARB(type);
    if (!shader) return 0;
    const GLcharARB* text = source.c_str();
    const GLint length = GLint(source.size());
    g_GlEntry.glShaderSourceARB(shader, 1, &text, &length);
    g_GlEntry.glCompileShaderARB(shader);
    GLint status = 0;
    g_GlEntry.glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    const std::string log = RenumberShaderLog(InfoLog(shader), CountNewlines(g_prelude) + CountNewlines(defineLines));
    // A stage that compiled is still rejected when its log carries this message; the log is used
    // for nothing else.
    if (!status || log.find("shader will run in software") != std::string::npos) {
        g_GlEntry.glDeleteObjectARB(shader);
        return 0;
    }
    return shader;
}

// Returns -1 when there is no usable program, and OpenGL gives the same for a name that is unknown
// or that the linker dropped as unused. The setters below treat all these cases alike and do
// nothing.
GLint Location(ShaderProgram* program, const std::string& name) {
    if (!Usable() || !program->data || !program->data->program) return -1;
    return g_GlEntry.glGetUniformLocationARB(program->data->program, name.c_str());
}

}  // namespace

ShaderProgramRecord* ShaderDeviceNewRecord() { return new ShaderProgramRecord(); }
void ShaderDeviceDeleteRecord(ShaderProgramRecord* record) { delete record; }

// The handles are cleared even when nothing could be deleted, so no stale name is used later.
// Release can be repeated, as handles of 0 are skipped.
void ShaderProgram::Release() {
    // Without the context the objects died with it.
    if (Usable()) {
        if (data->vertex) g_GlEntry.glDeleteObjectARB(data->vertex);
        if (data->fragment) g_GlEntry.glDeleteObjectARB(data->fragment);
        if (data->program) g_GlEntry.glDeleteObjectARB(data->program);
    }
    data->vertex = data->fragment = data->program = 0;
    loaded = false;
}

// Compiles the stages, links them and looks up the matrix uniforms; loaded becomes true only after
// all of that has worked.
bool ShaderProgram::Load(const std::string& vertexBase, const std::string& fragmentBase,
                         const std::vector<std::string>& defines) {
    if (!Usable()) return false;
    // Frees the previous program first, so reloading does not leak it. A load that fails after
    // this point leaves the object unloaded, not with its old program.
    Release();
    // An empty base name means that the stage is not wanted; OpenGL's fixed function then does its
    // work. ShaderStagesComplete gets both names and both results to tell this from a stage that
    // failed.
    const std::string vertexFile = vertexBase.empty() ? std::string() : vertexBase + ".glsl_v";
    const std::string fragmentFile = fragmentBase.empty() ? std::string() : fragmentBase + ".glsl_f";
    if (!vertexFile.empty()) data->vertex = CompileStage(vertexFile, GL_VERTEX_SHADER_ARB, defines);
    if (!fragmentFile.empty()) data->fragment = CompileStage(fragmentFile, GL_FRAGMENT_SHADER_ARB, defines);
    if (!ShaderStagesComplete(vertexBase, fragmentBase, data->vertex != 0, data->fragment != 0)) {
        Release();
        return false;
    }
    GLhandleARB program = g_GlEntry.glCreateProgramObjectARB();
    if (!program) return false;
    if (data->vertex) g_GlEntry.glAttachObjectARB(program, data->vertex);
    if (data->fragment) g_GlEntry.glAttachObjectARB(program, data->fragment);
    g_GlEntry.glLinkProgramARB(program);
    GLint status = 0;
    g_GlEntry.glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &status);
    InfoLog(program);  // read and dropped, as the compile logs
    if (!status) {
        g_GlEntry.glDeleteObjectARB(program);
        return false;
    }
    // Must be set before BindMatrixUniforms, because Location reads the handle from data and would
    // otherwise return -1 for every name.
    data->program = program;
    BindMatrixUniforms();
    loaded = true;
    return true;
}

// The locations are kept so that GfxUploadMatrixUniforms need not search by name each time. They
// hold only for the program just linked.
void ShaderProgram::BindMatrixUniforms() {
    data->modelMatrix = Location(this, "ModelMatrix");
    data->modelView = Location(this, "ModelView");
    data->viewProjectionMatrix = Location(this, "ViewProjectionMatrix");
    data->worldRotMatrix = Location(this, "WorldRotMatrix");
}

void ShaderProgram::Use() {
    if (!Usable()) return;
    if (!loaded) {
        // Using a program that is not loaded switches back to the fixed pipeline, so the previous
        // shader does not stay active.
        g_GlEntry.glUseProgramObjectARB(0);
        g_CurrentShaderProgram = nullptr;
        return;
    }
    g_GlEntry.glUseProgramObjectARB(data->program);
    // Must precede the upload, which takes its program from this pointer. The program must also be
    // in use by then, because glUniform calls write to the active one.
    g_CurrentShaderProgram = this;
    GfxUploadMatrixUniforms();
}

void GfxUnbindShaderProgram() {
    if (Usable()) g_GlEntry.glUseProgramObjectARB(0);
    // Cleared even without a context, so later uploads have no program to write to.
    g_CurrentShaderProgram = nullptr;
}

// Copies the matrices as they are at the time of the call; a later change reaches the shader only
// through another call. Without a loaded current program it does nothing.
void GfxUploadMatrixUniforms() {
    ShaderProgram* p = g_CurrentShaderProgram;
    if (!p || !p->loaded || !Usable()) return;
    Matrix4 world, projection, view;
    GfxGetWorldMatrix(&world);
    GfxGetProjectionMatrix(&projection);
    GfxGetViewMatrix(&view);
    const ShaderProgramRecord& d = *p->data;
    // The world matrix is stored by rows, so OpenGL is asked to transpose it. The view and
    // view-projection matrices below are passed as they lie in memory.
    if (d.modelMatrix != -1) g_GlEntry.glUniformMatrix4fvARB(d.modelMatrix, 1, GL_TRUE, world.m);
    // This uniform receives the view matrix alone; the world matrix goes separately into
    // ModelMatrix.
    if (d.modelView != -1) g_GlEntry.glUniformMatrix4fvARB(d.modelView, 1, GL_FALSE, view.m);
    if (d.viewProjectionMatrix != -1) {
        const Matrix4 vp = GlViewProjectionMatrix(view, projection);
        g_GlEntry.glUniformMatrix4fvARB(d.viewProjectionMatrix, 1, GL_FALSE, vp.m);
    }
    if (d.worldRotMatrix != -1) {
        float rotation[9];
        GlUpperLeft3x3(world, rotation);
        g_GlEntry.glUniformMatrix3fvARB(d.worldRotMatrix, 1, GL_TRUE, rotation);
    }
}

int ShaderProgram::GetUniformLocation(const std::string& name) { return Location(this, name); }

// The location is looked up in this program, but glUniform writes to the program in use, so Use
// must come before this and the other setters. A null v is ignored.
void ShaderProgram::SetUniform1fv(const std::string& name, const float* v) {
    const GLint at = Location(this, name);
    if (at != -1 && v) g_GlEntry.glUniform1fvARB(at, 1, v);
}
void ShaderProgram::SetUniform2fv(const std::string& name, const float* v) {
    const GLint at = Location(this, name);
    if (at != -1 && v) g_GlEntry.glUniform2fvARB(at, 1, v);
}
void ShaderProgram::SetUniform3fv(const std::string& name, const float* v) {
    const GLint at = Location(this, name);
    if (at != -1 && v) g_GlEntry.glUniform3fvARB(at, 1, v);
}
void ShaderProgram::SetUniform4fv(const std::string& name, const float* v) {
    const GLint at = Location(this, name);
    if (at != -1 && v) g_GlEntry.glUniform4fvARB(at, 1, v);
}
void ShaderProgram::SetUniform1i(const std::string& name, const int* v) {
    const GLint at = Location(this, name);
    if (at != -1 && v) g_GlEntry.glUniform1iARB(at, *v);
}
// The value is the index of the texture stage, not the name of a texture.
void ShaderProgram::SetSampler(const std::string& name, int stage) {
    const GLint at = Location(this, name);
    if (at != -1) g_GlEntry.glUniform1iARB(at, stage);
}
// The null test is needed here because m is dereferenced before SetUniformMatrix4fv can check its
// own pointer.
void ShaderProgram::SetUniformMatrix(const std::string& name, const Matrix4* m, bool transpose) {
    if (m) SetUniformMatrix4fv(name, m->m, transpose);
}
// v holds 4 floats here, 9 in the 3 x 3 form and 16 in the 4 x 4 form. Pass transpose as true when
// they are stored row by row.
void ShaderProgram::SetUniformMatrix2fv(const std::string& name, const float* v, bool transpose) {
    const GLint at = Location(this, name);
    if (at != -1 && v) g_GlEntry.glUniformMatrix2fvARB(at, 1, transpose ? GL_TRUE : GL_FALSE, v);
}
void ShaderProgram::SetUniformMatrix3fv(const std::string& name, const float* v, bool transpose) {
    const GLint at = Location(this, name);
    if (at != -1 && v) g_GlEntry.glUniformMatrix3fvARB(at, 1, transpose ? GL_TRUE : GL_FALSE, v);
}
void ShaderProgram::SetUniformMatrix4fv(const std::string& name, const float* v, bool transpose) {
    const GLint at = Location(this, name);
    if (at != -1 && v) g_GlEntry.glUniformMatrix4fvARB(at, 1, transpose ? GL_TRUE : GL_FALSE, v);
}
