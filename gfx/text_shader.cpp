/*
 * Creates the text shader on demand and hands out the same program until it is released; the next
 * request then makes a new one.
 */
#include "gfx/text_shader.h"

#include <memory>

#include "platform/renderer.h"

ShaderProgram* g_TextShader = nullptr;

namespace {
std::unique_ptr<ShaderProgram> g_TextShaderOwner;
}  // namespace

ShaderProgram* GetTextShader() {
    if (!g_TextShaderOwner) {
        g_TextShaderOwner = std::make_unique<ShaderProgram>();
        g_TextShaderOwner->Load("data\\shaders\\gbfont", "");
        g_TextShader = g_TextShaderOwner.get();
    }
    return g_TextShader;
}

void ReleaseTextShader() {
    // Unbound before deletion, so that the deleted program is not left in use.
    if (g_TextShader && g_CurrentShaderProgram == g_TextShader) GfxUnbindShaderProgram();
    g_TextShaderOwner.reset();
    g_TextShader = nullptr;
}
