/*
 * Draws the backdrop of a 3D view in layers from back to front: an opaque dome, clouds blended
 * over it, then the sun and moon quads when asked for. Render also clears depth and stencil, so it
 * has to run before anything else in the frame that relies on either. It swaps in a view matrix
 * without translation for all the layers and puts the caller's matrix back at the end. Update only
 * advances the clock that drives the cloud programs, while colours and light positions are read
 * afresh from the lighting manager on every draw.
 */
#include "scene/sky.h"

#include <cmath>

#include "core/math/matrix.h"
#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "scene/lighting_manager.h"

namespace {

const char* const kCloudModel = "data\\models\\sky\\sky3.mbm";
const char* const kDomeModel = "data\\models\\sky\\skyBG.mbm";
const char* const kFallbackClouds = "data\\models\\sky\\simple.png";
const char* const kCloudFull = "data\\shaders\\cloud_full";
const char* const kCloudPart = "data\\shaders\\cloud_part";
const char* const kCloudBad = "data\\shaders\\cloud_bad";
const char* const kDomeShader = "data\\shaders\\skyBG";
const char* const kBillboard = "data\\shaders\\billboard";
const char* const kSunBase = "data\\pr_models\\sun_base.png";
const char* const kSunAura = "data\\pr_models\\sun_aura.png";
const char* const kMoonBase = "data\\pr_models\\moon_base.png";
const char* const kMoonAura = "data\\pr_models\\moon_aura.png";

constexpr float kCloudSpeed = 0.15f;
constexpr int kClearStencil = 128;

// The mesh of the root's first child, where the sky models keep theirs.
Mesh* FirstChildMesh(const Model& model) {
    // The result points into the model's own node tree, so it lives no longer than the model does.
    // Null means there is no root or no child, and the caller then skips that layer.
    ModelNode* root = model.GetRootNode();
    if (!root || root->children.empty()) return nullptr;
    return &root->children.front()->mesh;
}

void DrawBillboard(ShaderProgram& program, float size, const Texture& texture, const Vector3& centre,
                   float r, float g, float b, float a) {
    // Only the size is set here: the caller must already have made the program current and given
    // it the camera position and light.
    program.SetUniform1fv("size", &size);
    texture.Bind(0);
    // Four vertices at the centre; the program opens the quad by corner.
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    GfxBegin(kPrimitiveTriangleFan);
    GfxColor4f(r, g, b, a);
    for (const auto& corner : kCorners) {
        GfxTexCoord2f(corner[0], corner[1]);
        GfxVertex3f(centre.x, centre.y, centre.z);
    }
    GfxEnd();
}

}  // namespace

float SunHorizonFactor(float sunDirectionZ) {
    // The sign is dropped, so a sun below the horizon counts like one equally far above it.
    // Squaring keeps the effect weak until the sun is low: z = 0.5 gives 0.25, z = 0.1 gives 0.81.
    // Expects a unit direction.
    const float f = 1.0f - std::fabs(sunDirectionZ);
    return f * f;
}

Sky::Sky(LightingManager* light) : lighting(light) {
    cloudModel.Load(kCloudModel, false, false, true);
    cloudFullShader.Load(kCloudFull, kCloudFull);
    cloudPartShader.Load(kCloudPart, kCloudPart);
    cloudBadShader.Load(kCloudBad, "");
    fallbackCloudTexture.Load(kFallbackClouds, kTextureAsFile, true, true);
    skyShader.Load(kDomeShader, "");
    skyModel.Load(kDomeModel, false, false, true);
    sunBase.Load(kSunBase, kTextureAsFile, true, true);
    sunAura.LoadImage(kSunAura);
    moonBase.LoadImage(kMoonBase);
    moonAura.LoadImage(kMoonAura);
    billboardShader.Load(kBillboard, "");
}

Sky::~Sky() = default;

void Sky::Update(float dt) { time += dt * kCloudSpeed; }

void Sky::Render(bool full) {
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetEnabled(kRenderCapDepthWrite, true);
    GfxClear(0, false, true, true, kClearStencil);
    GfxSetEnabled(kRenderCapStencil, false);
    GfxSetStencilFunc(kCompareNever, 0);
    // With depth test and writes off the sky leaves the cleared depth untouched, so whatever is
    // drawn later covers it, however near the dome's own geometry is.
    GfxSetEnabled(kRenderCapDepthTest, false);
    GfxSetEnabled(kRenderCapDepthWrite, false);
    GfxSetCullMode(kCullNone);

    // Centred on the camera: the view keeps its rotation only.
    Matrix4 saved, rotation, identity;
    GfxGetViewMatrix(&saved);
    rotation = saved;
    // Elements 3, 7 and 11 hold the translation. With them at zero the dome turns with the camera
    // but never gets nearer as it moves.
    rotation.m[3] = rotation.m[7] = rotation.m[11] = 0.0f;
    GfxSetViewMatrix(&rotation);
    GfxSetWorldMatrix(Matrix4Identity(&identity));
    GfxSetEnabled(kRenderCapBlend, false);

    const Vector3 black{0.0f, 0.0f, 0.0f};
    // Both references are later passed on as the address of x, read as three floats in a row. The
    // named black keeps them valid without a lighting manager.
    const Vector3& apex = lighting ? lighting->skyApexColour : black;
    const Vector3& horizon = lighting ? lighting->skyHorizonColour : black;
    skyShader.Use();
    skyShader.SetUniform3fv("clrApex", &apex.x);
    skyShader.SetUniform3fv("clrHorz", &horizon.x);
    GfxUnbindTexture(0);
    if (Mesh* dome = FirstChildMesh(skyModel)) dome->Draw(false);

    GfxSetEnabled(kRenderCapBlend, true);
    // One procedural program is enough, and the full one is preferred. If neither loaded, or
    // skyOption is 0, the textured clouds are drawn instead.
    const bool procedural = cloudFullShader.IsLoaded() || cloudPartShader.IsLoaded();
    ShaderProgram* clouds = nullptr;
    if (g_Settings.skyOption != 0 && procedural) {
        clouds = cloudFullShader.IsLoaded() ? &cloudFullShader : &cloudPartShader;
        clouds->Use();
        const float slow = time * 0.2f;
        clouds->SetUniform1fv("time", &time);
        clouds->SetUniform1fv("timeSlow", &slow);
        GfxUnbindTexture(0);
    } else {
        clouds = &cloudBadShader;
        clouds->Use();
        clouds->SetUniform1fv("time", &time);
        fallbackCloudTexture.Bind(0);
    }
    // The clouds darken with the sky at night.
    clouds->SetUniform3fv("clrApex", &apex.x);
    clouds->SetUniform3fv("clrHorz", &horizon.x);
    if (Mesh* layer = FirstChildMesh(cloudModel)) layer->Draw(false);

    if (full) RenderSunAndMoon();

    // Only the view, depth test and depth writes are set again. Blending stays on, culling off and
    // the stencil test disabled, so later drawing must not assume its earlier state.
    GfxSetViewMatrix(&saved);
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetEnabled(kRenderCapDepthWrite, true);
}

void Sky::RenderSunAndMoon() {
    if (!lighting) return;
    const float e = SunHorizonFactor(lighting->sun.direction.z);
    billboardShader.Use();
    if (const Camera* camera = GetCurrentCamera()) billboardShader.SetUniform3fv("cameraPos", &camera->GetPosition()->x);
    // They shine by themselves: their colours stand as they are.
    const Vector3 ownLight{1.0f, 1.0f, 1.0f};
    billboardShader.SetUniform3fv("light", &ownLight.x);
    GfxSetCullMode(kCullNone);
    for (int stage = 1; stage <= 3; ++stage) GfxUnbindTexture(stage);

    // Under the rotation-only view these positions act as offsets from the camera.
    const Vector3 sun = lighting->sun.position, moon = lighting->moon.position;
    // The disc reddens towards the horizon: white at e = 0, (1, 0.7, 0.55) at e = 1.
    DrawBillboard(billboardShader, 15000.0f, sunBase, sun, 1.0f, 1.0f - 0.3f * e, 1.0f - 0.45f * e, 1.0f);
    // The glow grows, strengthens and rises a little as the sun sets.
    DrawBillboard(billboardShader, 15000.0f + 90000.0f * e, sunAura, Vector3{sun.x, sun.y, sun.z + 500.0f * e}, 1.0f,
                  1.0f, 1.0f, 0.45f * e + 0.07f);
    // The moon uses the sun's e, not its own height: at e = 1 its glow reaches size 40000 and
    // alpha 0.6.
    DrawBillboard(billboardShader, 14000.0f, moonBase, moon, 1.0f, 1.0f, 1.0f, 1.0f);
    DrawBillboard(billboardShader, 30000.0f + 10000.0f * e, moonAura, Vector3{moon.x, moon.y, moon.z + 300.0f * e},
                  1.0f, 1.0f, 1.0f, 0.2f * e + 0.4f);
}
