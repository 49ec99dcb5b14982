// Shader programs of the recording back end. A named stage "compiles" when
// its GLSL source file (base + ".glsl_v" / ".glsl_f") can be read and is not
// empty; uniform writes are kept per program for tests to read back.
#include <fstream>

#include "gfx_null/null_internal.h"
#include "platform/files.h"

namespace {

bool StageSourceExists(const std::string& path) {
    std::ifstream in(HostPath(path), std::ios::binary);
    if (!in) return false;
    // Peeking at an empty file yields the end-of-file value, so a file that opens but holds
    // nothing counts as missing.
    return in.peek() != std::ifstream::traits_type::eof();
}

// Writes to a program that is not loaded are dropped. The assignment replaces the whole entry, so
// four floats followed by one float under the same name leave a single float.
void Write(ShaderProgram* program, const std::string& name, const float* value, int count) {
    if (!program->loaded || !program->data || !value) return;
    program->data->uniforms.values[name].assign(value, value + count);
}

}  // namespace

ShaderProgramRecord* ShaderDeviceNewRecord() { return new ShaderProgramRecord(); }
void ShaderDeviceDeleteRecord(ShaderProgramRecord* record) { delete record; }

bool ShaderProgram::Load(const std::string& vertexBase, const std::string& fragmentBase,
                         const std::vector<std::string>& defines) {
    // Releasing first means that a failed load leaves no stages, defines or uniforms of the
    // previous program behind.
    Release();
    if (g_Null.faults.shaderLoad) return false;
    data->defines = defines;
    // An empty base name means the stage was not asked for, and its flag stays false.
    // ShaderStagesComplete gets the names along with the flags, so it can tell such a stage from
    // one whose source is missing.
    data->vertexStage = !vertexBase.empty() && StageSourceExists(vertexBase + ".glsl_v");
    data->fragmentStage = !fragmentBase.empty() && StageSourceExists(fragmentBase + ".glsl_f");
    if (!ShaderStagesComplete(vertexBase, fragmentBase, data->vertexStage, data->fragmentStage)) {
        Release();
        return false;
    }
    BindMatrixUniforms();
    loaded = true;
    return true;
}

// The record is reset in place and not deleted, because Load writes to it straight afterwards.
// g_CurrentShaderProgram may still point here; GfxUploadMatrixUniforms then does nothing, as
// loaded is false.
void ShaderProgram::Release() {
    data->vertexStage = data->fragmentStage = false;
    data->defines.clear();
    // This also sets the count of matrix uploads back to zero.
    data->uniforms = NullUniforms();
    loaded = false;
}

// Using a program that is not loaded unbinds the current one, so later draws are logged without a
// program.
void ShaderProgram::Use() {
    if (!loaded) {
        g_CurrentShaderProgram = nullptr;
        return;
    }
    g_CurrentShaderProgram = this;
    // Each use of a loaded program counts as one upload: Load followed by two calls of Use makes
    // NullGetMatrixUploads return 2.
    GfxUploadMatrixUniforms();
}

void ShaderProgram::BindMatrixUniforms() {}

// The name is ignored, so the result tells only whether the program is loaded.
int ShaderProgram::GetUniformLocation(const std::string&) { return loaded ? 0 : -1; }

void ShaderProgram::SetUniform1fv(const std::string& name, const float* v) { Write(this, name, v, 1); }
void ShaderProgram::SetUniform2fv(const std::string& name, const float* v) { Write(this, name, v, 2); }
void ShaderProgram::SetUniform3fv(const std::string& name, const float* v) { Write(this, name, v, 3); }
void ShaderProgram::SetUniform4fv(const std::string& name, const float* v) { Write(this, name, v, 4); }

void ShaderProgram::SetUniform1i(const std::string& name, const int* v) {
    if (!v) return;
    // Integers share the float map and read back through NullGetUniform as one float, which is
    // exact for magnitudes up to 2^24.
    const float f = float(*v);
    Write(this, name, &f, 1);
}

// The flag is ignored here and in the other matrix setters; values are kept in the order given.
void ShaderProgram::SetUniformMatrix(const std::string& name, const Matrix4* m, bool) {
    if (m) Write(this, name, m->m, 16);
}
void ShaderProgram::SetUniformMatrix2fv(const std::string& name, const float* v, bool) { Write(this, name, v, 4); }
void ShaderProgram::SetUniformMatrix3fv(const std::string& name, const float* v, bool) { Write(this, name, v, 9); }
void ShaderProgram::SetUniformMatrix4fv(const std::string& name, const float* v, bool) { Write(this, name, v, 16); }

// Samplers have a map of their own, so NullGetUniform does not find them. The stage is stored
// without a range check.
void ShaderProgram::SetSampler(const std::string& name, int stage) {
    if (loaded) data->uniforms.samplers[name] = stage;
}

void GfxUnbindShaderProgram() { g_CurrentShaderProgram = nullptr; }

void GfxUploadMatrixUniforms() {
    ShaderProgram* p = g_CurrentShaderProgram;
    if (!p || !p->loaded) return;
    ++p->data->uniforms.matrixUploads;
}

// A name that was not written gives an empty vector, which tells it apart from a uniform set to
// zero.
std::vector<float> NullGetUniform(const ShaderProgram& program, const std::string& name) {
    const auto& values = program.data->uniforms.values;
    auto it = values.find(name);
    return it == values.end() ? std::vector<float>() : it->second;
}

int NullGetSampler(const ShaderProgram& program, const std::string& name) {
    const auto& samplers = program.data->uniforms.samplers;
    auto it = samplers.find(name);
    return it == samplers.end() ? -1 : it->second;
}

int NullGetMatrixUploads(const ShaderProgram& program) { return program.data->uniforms.matrixUploads; }

std::vector<std::string> NullGetDefines(const ShaderProgram& program) { return program.data->defines; }
