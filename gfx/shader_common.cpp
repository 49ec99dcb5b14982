// What every back end's shader programs do alike: the program's life, the
// program in use, and which stages a Load needs.
#include "gfx/shader_backend.h"

ShaderProgram* g_CurrentShaderProgram = nullptr;

ShaderProgram::ShaderProgram() : data(ShaderDeviceNewRecord()) {}

ShaderProgram::~ShaderProgram() {
    Release();
    if (g_CurrentShaderProgram == this) g_CurrentShaderProgram = nullptr;
    ShaderDeviceDeleteRecord(data);
}

bool ShaderStagesComplete(const std::string& vertexBase, const std::string& fragmentBase, bool vertexMade,
                          bool fragmentMade) {
    if (!vertexMade && !fragmentMade) return false;
    return (vertexBase.empty() || vertexMade) && (fragmentBase.empty() || fragmentMade);
}
