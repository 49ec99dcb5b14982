// The choice of the object shaders by the settings, the render targets and
// textures that go with them, and making a shader current with its
// constants.
#include <vector>

#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "scene/lighting_manager.h"
#include "scene/render/world_renderer.h"
#include "scene/terrain.h"

namespace {

constexpr int kPostTargetSmall = 1024;
constexpr int kPostTargetLarge = 2048;

}  // namespace

// The order matters: LoadShaders walks down the list and keeps the first program that loads for
// each of the two kinds, plain and reflective. Higher light levels therefore come first and the
// later lines serve as fallbacks; moving a line changes which shader wins.
const std::vector<ObjectShaderStep>& ObjectShaderLadder() {
    static const std::vector<ObjectShaderStep> ladder = {
        {"data\\shaders\\object_rc_pl", false, 3, false},
        {"data\\shaders\\object_rc_pl_bump_crefl", true, 3, false},
        {"data\\shaders\\object_pl_bump", false, 2, false},
        {"data\\shaders\\object_pl_bump_crefl", true, 2, false},
        {"data\\shaders\\object_pl", false, 1, false},
        {"data\\shaders\\object_pl_crefl", true, 1, false},
        {"data\\shaders\\object_simp", false, 0, true},
        {"data\\shaders\\object_simp_crefl", true, 0, false},
    };
    return ladder;
}

// At quality 1 the steps of levels 1 and 0 pass and those of levels 2 and 3 are refused. Level 3
// asks for exactly quality 3, while the lower levels accept their own quality and anything above
// it.
bool ObjectShaderStepAllowed(const ObjectShaderStep& step, int q, bool reflectionAvailable) {
    if (step.reflective && !reflectionAvailable) return false;
    // A shader of light level L needs the quality of that level: a bump
    // shader below quality 2 would sample a normal map nobody loaded.
    switch (step.level) {
    case 3: return q == 3;
    case 2: return q > 1;
    case 1: return q > 0;
    default: return true;
    }
}

int PostTargetSize(int screenSide) { return screenSide > kPostTargetSmall ? kPostTargetLarge : kPostTargetSmall; }

void WorldRenderer::LoadShaders() {
    const int q = g_Settings.shaderQuality;
    reflectionAvailable = 1;
    if (g_Settings.reflectionMode != 0) {
        reflectionAvailable = reflectionCube.Create(kReflectionCubeSize, kReflectionCubeSize, true, true) ? 1 : 0;
    } else {
        reflectionCube.Release();
        reflectionAvailable = 0;
    }

    // The programs are released first because the loop below takes IsLoaded to mean that this kind
    // is done. A program left from an earlier call would block the choice for the new settings.
    objectShader.Release();
    reflectiveObjectShader.Release();
    objectShaderNoPointLights.Release();
    reflectiveShaderNoPointLights.Release();
    objectShaderBase.clear();
    reflectiveShaderBase.clear();
    objectShaderLevel = reflectiveShaderLevel = q;
    for (const ObjectShaderStep& step : ObjectShaderLadder()) {
        ShaderProgram& shader = step.reflective ? reflectiveObjectShader : objectShader;
        if (shader.IsLoaded() || !ObjectShaderStepAllowed(step, q, reflectionAvailable != 0)) continue;
        (step.reflective ? reflectiveShaderLevel : objectShaderLevel) = step.level;
        if (shader.Load(step.base, step.vertexOnly ? "" : step.base)) {
            (step.reflective ? reflectiveShaderBase : objectShaderBase) = step.base;
            LoadWithoutPointLights(step.reflective ? &reflectiveShaderNoPointLights : &objectShaderNoPointLights,
                                   step.base, step.vertexOnly, step.level);
        }
    }
    if (!objectShader.IsLoaded()) objectShaderLevel = -1;
    // With no reflective program the flag goes off too, so ChooseObjectShader takes its plain
    // branch instead of using an unloaded shader.
    if (reflectionAvailable && !reflectiveObjectShader.IsLoaded()) {
        reflectiveShaderLevel = -1;
        reflectionAvailable = 0;
    }

    waterTexture.Load("data\\temp\\hackwater.png", kTextureAsFile, true, true);
    waterNormalTexture.Load("data\\temp\\hackwater_norm.png", kTextureAsFile, true, true);

    postAvailable = 0;
    if (g_Settings.postEffectOption != 0)
        postAvailable = postShader.Load("data\\shaders\\testPPE", "data\\shaders\\testPPE") ? 1 : 0;
    if (postAvailable) {
        postTargetKeepsProjection = 1;
        const Setup* setup = GfxGetSetup();
        const int screenW = setup ? setup->width : 0, screenH = setup ? setup->height : 0;
        const int w = PostTargetSize(screenW), h = PostTargetSize(screenH);
        // The screen covers only part of the target. A 1280 by 720 screen gets a 2048 by 1024
        // target, so maxU is 0.625 and maxV about 0.703; RenderPostEffect uses both as the far
        // texture coordinates.
        maxU = static_cast<float>(screenW) / static_cast<float>(w);
        maxV = static_cast<float>(screenH) / static_cast<float>(h);
        if (!postTarget.Create(w, h, false, true)) postAvailable = 0;
    }

    staticTexture.Load("data\\misc\\static.png", kTextureAsFile, true, true);
    if (world)
        if (Terrain* terrain = world->GetTerrain()) terrain->LoadShaders();
    treeBillboards.Reset();
}

// Returns the program it made current, so that a caller can change constants such as alpha
// afterwards. In the shadow pass it returns the plain program without binding it or setting a
// constant.
ShaderProgram* WorldRenderer::ChooseObjectShader(bool allowReflection) {
    if (shadowPass) return &objectShader;
    ShaderProgram* shader;
    if (reflectionAvailable && allowReflection) {
        shader = &reflectiveObjectShader;
        if (lighting) shader = lighting->ChooseProgram(shader, &reflectiveShaderNoPointLights);
        shader->Use();
        SetReflectionConstants(shader);
        if (lighting) lighting->SetShaderConstants(shader, reflectiveShaderLevel);
    } else {
        shader = &objectShader;
        if (lighting) shader = lighting->ChooseProgram(shader, &objectShaderNoPointLights);
        shader->Use();
        if (lighting) lighting->SetShaderConstants(shader, objectShaderLevel);
    }
    const int q = g_Settings.shaderQuality;
    if (q > 0) shader->SetSampler("txtClr", 0);
    if (q >= 2) shader->SetSampler("txtBump", 1);
    // Alpha goes back to opaque on each choice, because RenderWater and the fading trees set lower
    // values on the programs returned from here.
    const float alpha = 1.0f;
    shader->SetUniform1fv("alpha", &alpha);
    return shader;
}

void WorldRenderer::SetReflectionConstants(ShaderProgram* shader) {
    if (Camera* camera = GetCurrentCamera()) shader->SetUniform3fv("camPos", &camera->GetPosition()->x);
    // The cube map takes the first stage the other textures leave free: stage 1 below quality 2,
    // and stage 2 from there on, where txtBump occupies stage 1.
    const int stage = g_Settings.shaderQuality < 2 ? 1 : 2;
    reflectionCube.Bind(stage);
    shader->SetSampler("txtRefl", stage);
}

void WorldRenderer::SetLightConstants(ShaderProgram* shader, bool reflective) {
    if (!lighting) return;
    // The level must belong to the program in use, so this follows the same test as
    // ChooseObjectShader: a reflective request falls back to the plain level while reflection is
    // unavailable.
    lighting->SetShaderConstants(shader, reflective && reflectionAvailable ? reflectiveShaderLevel : objectShaderLevel);
}
