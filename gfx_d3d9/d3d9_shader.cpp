// HLSL shader programs compiled at run time through D3DX: base + ".hlsl_v"
// (vertex) and base + ".hlsl_f" (pixel), entry point "main". Uniforms are
// written straight into the device's constant registers through the
// constant tables, so a program's uniforms are set after its Use.
#include <cstring>
#include <vector>

#include "gfx_d3d9/d3d9_internal.h"
#include "gfx_d3d9/portable/d3d9_logic.h"
#include "platform/files.h"

namespace {

// The compiler can fill this buffer with mere warnings, so the text itself is examined. A null or
// empty buffer counts as no error. strnlen stops at the buffer's size, so text without a
// terminator isn't read past its end.
bool MessagesReportError(ID3DXBuffer* messages) {
    if (!messages || messages->GetBufferSize() == 0) return false;
    const char* text = static_cast<const char*>(messages->GetBufferPointer());
    return D3d9CompilerMessagesReportError(std::string(text, strnlen(text, messages->GetBufferSize())));
}

// Compiles one stage, trying the profiles in order; the code buffer on
// success (the constant table goes to *constants).
ID3DXBuffer* CompileStage(const std::string& file, const D3DXMACRO* macros, const char* const* profiles,
                          int profileCount, ID3DXConstantTable** constants) {
    const std::string host = HostPath(file);
    for (int i = 0; i < profileCount; ++i) {
        // Reset for each profile, so nothing from a failed attempt can be taken for the result of
        // the next one.
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        ID3DXConstantTable* table = nullptr;
        const HRESULT hr =
            D3DXCompileShaderFromFileA(host.c_str(), macros, nullptr, "main", profiles[i], 0, &code, &errors, &table);
        // Compiler messages are dropped once read.
        const bool reportedError = MessagesReportError(errors);
        D3d9Release(errors);
        // A success code isn't enough by itself: the attempt is also refused when no code came
        // back or when the messages read as an error. On acceptance the caller owns both the code
        // and the table.
        if (SUCCEEDED(hr) && code && !reportedError) {
            *constants = table;
            return code;
        }
        D3d9Release(code);
        D3d9Release(table);
    }
    // No profile worked; *constants is still as the caller passed it.
    return nullptr;
}

IDirect3DVertexShader9* CompileVertexShader(const std::string& file, const D3DXMACRO* macros,
                                            ID3DXConstantTable** constants) {
    // The order is one of preference, so vs_3_0 is tried only after both lower profiles have
    // failed. The count passed to CompileStage must match the length of this array.
    static const char* const kProfiles[] = {"vs_2_0", "vs_1_0", "vs_3_0"};
    ID3DXBuffer* code = CompileStage(file, macros, kProfiles, 3, constants);
    if (!code) return nullptr;
    IDirect3DVertexShader9* shader = nullptr;
    if (FAILED(g_D3DDevice->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader))) {
        shader = nullptr;
        // The table is of no use without its shader, so both go and the caller gets neither.
        D3d9Release(*constants);
    }
    // The byte code is needed only for the create call, so it is released whether or not that call
    // succeeded.
    code->Release();
    return shader;
}

IDirect3DPixelShader9* CompilePixelShader(const std::string& file, const D3DXMACRO* macros,
                                          ID3DXConstantTable** constants) {
    // ps_2_a takes longer programs than ps_2_0, so a shader that doesn't fit the first profile can
    // still compile with the second.
    static const char* const kProfiles[] = {"ps_2_0", "ps_2_a"};
    ID3DXBuffer* code = CompileStage(file, macros, kProfiles, 2, constants);
    if (!code) return nullptr;
    IDirect3DPixelShader9* shader = nullptr;
    if (FAILED(g_D3DDevice->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader))) {
        shader = nullptr;
        D3d9Release(*constants);
    }
    code->Release();
    return shader;
}

// The compiler's list: each name defined as 1, closed by an empty entry.
std::vector<D3DXMACRO> MacroList(const std::vector<std::string>& defines) {
    // The entries point into the strings of defines instead of copying them, so defines must stay
    // alive and unchanged while the list is in use. Two names give three entries: both names with
    // the value 1, then the null pair that ends the list.
    std::vector<D3DXMACRO> macros;
    for (const std::string& name : defines) macros.push_back(D3DXMACRO{name.c_str(), "1"});
    macros.push_back(D3DXMACRO{nullptr, nullptr});
    return macros;
}

// The table declaring the name (vertex stage first) and its handle.
bool FindUniform(const ShaderProgramRecord* d, const std::string& name, ID3DXConstantTable** table,
                 D3DXHANDLE* handle) {
    // The search stops at the first table that knows the name, so for a name in both stages the
    // vertex table is the one returned. On false, *table and *handle are left untouched.
    if (!d) return false;
    for (ID3DXConstantTable* t : {d->vertexConstants, d->pixelConstants}) {
        // A stage that has no shader has no table either and is passed over.
        if (!t) continue;
        const D3DXHANDLE h = t->GetConstantByName(nullptr, name.c_str());
        if (h) {
            *table = t;
            *handle = h;
            return true;
        }
    }
    return false;
}

// count is a number of floats, not of vectors: a 3 x 3 matrix passes 9. With null values, no
// device or an undeclared name the call does nothing, and the caller isn't told.
void WriteFloats(ShaderProgram* program, const std::string& name, const float* values, UINT count) {
    ID3DXConstantTable* table = nullptr;
    D3DXHANDLE handle = nullptr;
    if (!values || !g_D3DDevice || !FindUniform(program->data, name, &table, &handle)) return;
    table->SetFloatArray(g_D3DDevice, handle, values, count);
}

// The floats of m are reinterpreted as a D3DXMATRIX, so both types must keep the same layout of
// sixteen floats. transpose only picks the D3DX call; m itself isn't changed.
void WriteMatrix(ID3DXConstantTable* table, D3DXHANDLE handle, const Matrix4& m, bool transpose) {
    const D3DXMATRIX* dm = reinterpret_cast<const D3DXMATRIX*>(m.m);
    if (transpose) table->SetMatrixTranspose(g_D3DDevice, handle, dm);
    else table->SetMatrix(g_D3DDevice, handle, dm);
}

}  // namespace

ShaderProgramRecord* ShaderDeviceNewRecord() { return new ShaderProgramRecord(); }
void ShaderDeviceDeleteRecord(ShaderProgramRecord* record) { delete record; }

// The cached entries in data->uniforms stay as they are. It is loaded being false that keeps
// GfxUploadMatrixUniforms from following their table pointers, until BindMatrixUniforms refills
// them in the next successful Load.
void ShaderProgram::Release() {
    D3d9Release(data->vertexConstants);
    D3d9Release(data->pixelConstants);
    D3d9Release(data->vertexShader);
    D3d9Release(data->pixelShader);
    loaded = false;
}

bool ShaderProgram::Load(const std::string& vertexBase, const std::string& fragmentBase,
                         const std::vector<std::string>& defines) {
    // The old stages go first, so a failed Load leaves the program empty and not with its former
    // shaders.
    Release();
    if (!g_D3DDevice) return false;
    const std::vector<D3DXMACRO> macros = MacroList(defines);
    // An empty base name means the stage isn't wanted. The pixel stage is also skipped while
    // g_GfxPixelShaders is off, and ShaderStagesComplete then judges whether what was built is
    // enough.
    if (!vertexBase.empty())
        data->vertexShader = CompileVertexShader(vertexBase + ".hlsl_v", macros.data(), &data->vertexConstants);
    if (!fragmentBase.empty() && g_GfxPixelShaders)
        data->pixelShader = CompilePixelShader(fragmentBase + ".hlsl_f", macros.data(), &data->pixelConstants);
    if (!ShaderStagesComplete(vertexBase, fragmentBase, data->vertexShader != nullptr, data->pixelShader != nullptr)) {
        // Drops a stage that did compile when the program as a whole is refused.
        Release();
        return false;
    }
    BindMatrixUniforms();
    loaded = true;
    return true;
}

// Looks the standard names up once per Load, so that the upload on each Use needs no search by
// name. The index i is shared by the name list, data->uniforms and the writes made by
// D3d9StandardUniformWrites.
void ShaderProgram::BindMatrixUniforms() {
    for (int i = 0; i < kStandardUniformCount; ++i) {
        ShaderProgramRecord::Uniform& u = data->uniforms[i];
        u.found = FindUniform(data, kD3d9StandardUniformNames[i], &u.table, &u.handle);
        // Clears what an earlier Load may have stored here, since the table it points to has been
        // released.
        if (!u.found) {
            u.table = nullptr;
            u.handle = nullptr;
        }
    }
}

void ShaderProgram::Use() {
    if (!g_D3DDevice) return;
    // Using an unloaded program unbinds the former one, so drawing doesn't go on with the wrong
    // shaders.
    if (!loaded) {
        GfxUnbindShaderProgram();
        return;
    }
    // Either pointer may be null when only one stage was loaded; Direct3D then runs its
    // fixed-function path for the other.
    g_D3DDevice->SetVertexShader(data->vertexShader);
    g_D3DDevice->SetPixelShader(data->pixelShader);
    // Must be set before the upload, which takes its program from this variable.
    g_CurrentShaderProgram = this;
    GfxUploadMatrixUniforms();
}

void GfxUnbindShaderProgram() {
    if (g_D3DDevice) {
        g_D3DDevice->SetVertexShader(nullptr);
        g_D3DDevice->SetPixelShader(nullptr);
    }
    // Cleared even without a device, so that later matrix uploads find no program and return.
    g_CurrentShaderProgram = nullptr;
}

// Reads the three matrices back from the device, derives the combined ones and writes those the
// current program declares. Transforms and shader constants are separate device state, so a
// changed matrix reaches the shader only when this runs.
void GfxUploadMatrixUniforms() {
    ShaderProgram* p = g_CurrentShaderProgram;
    if (!p || !p->loaded || !g_D3DDevice) return;
    Matrix4 world, view, projection;
    GfxGetWorldMatrix(&world);
    GfxGetViewMatrix(&view);
    GfxGetProjectionMatrix(&projection);
    D3d9UniformWrite writes[kStandardUniformCount];
    D3d9StandardUniformWrites(world, view, projection, writes);
    for (int i = 0; i < kStandardUniformCount; ++i) {
        const ShaderProgramRecord::Uniform& u = p->data->uniforms[i];
        if (u.found && u.table) WriteMatrix(u.table, u.handle, writes[i].matrix, writes[i].transpose);
    }
}

// -1 for a name neither stage declares, 0 for one that is declared.
int ShaderProgram::GetUniformLocation(const std::string& name) {
    ID3DXConstantTable* table = nullptr;
    D3DXHANDLE handle = nullptr;
    // The result tells presence and nothing more. It isn't a register number; the setters look
    // uniforms up by name each time.
    return FindUniform(data, name, &table, &handle) ? 0 : -1;
}

void ShaderProgram::SetUniform1fv(const std::string& name, const float* v) { WriteFloats(this, name, v, 1); }
void ShaderProgram::SetUniform2fv(const std::string& name, const float* v) { WriteFloats(this, name, v, 2); }
void ShaderProgram::SetUniform3fv(const std::string& name, const float* v) { WriteFloats(this, name, v, 3); }
void ShaderProgram::SetUniform4fv(const std::string& name, const float* v) { WriteFloats(this, name, v, 4); }

void ShaderProgram::SetUniform1i(const std::string& name, const int* v) {
    ID3DXConstantTable* table = nullptr;
    D3DXHANDLE handle = nullptr;
    if (!v || !g_D3DDevice || !FindUniform(data, name, &table, &handle)) return;
    table->SetInt(g_D3DDevice, handle, *v);
}

// Goes through WriteMatrix like the standard uniforms, so transpose means the same for both.
void ShaderProgram::SetUniformMatrix(const std::string& name, const Matrix4* m, bool transpose) {
    ID3DXConstantTable* table = nullptr;
    D3DXHANDLE handle = nullptr;
    if (!m || !g_D3DDevice || !FindUniform(data, name, &table, &handle)) return;
    WriteMatrix(table, handle, *m, transpose);
}

void ShaderProgram::SetUniformMatrix4fv(const std::string& name, const float* v, bool transpose) {
    if (!v) return;
    Matrix4 m;
    // v must hold sixteen floats; they are copied so that SetUniformMatrix can do the lookup and
    // the remaining checks.
    for (int i = 0; i < 16; ++i) m.m[i] = v[i];
    SetUniformMatrix(name, &m, transpose);
}

namespace {

// An n x n matrix as floats, transposed when asked.
void WriteSquare(ShaderProgram* program, const std::string& name, const float* v, int n, bool transpose) {
    if (!v) return;
    // Room for 3 x 3, the largest size passed in, so n must not exceed 3.
    float values[9];
    // For n = 2 with transpose, v = {1, 2, 3, 4} becomes {1, 3, 2, 4}: values[1], row 0 and column
    // 1, is read from v[2].
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) values[row * n + col] = transpose ? v[col * n + row] : v[row * n + col];
    WriteFloats(program, name, values, UINT(n * n));
}

}  // namespace

void ShaderProgram::SetUniformMatrix2fv(const std::string& name, const float* v, bool transpose) {
    WriteSquare(this, name, v, 2, transpose);
}

void ShaderProgram::SetUniformMatrix3fv(const std::string& name, const float* v, bool transpose) {
    WriteSquare(this, name, v, 3, transpose);
}

// Samplers are bound by register; textures go to stages with Texture::Bind.
void ShaderProgram::SetSampler(const std::string&, int) {}
