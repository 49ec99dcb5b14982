/*
 * Works out the light of a level each frame and hands it to the shaders. Update turns the time of
 * day into sun, moon, ambient and sky colours, ages and ranks the point lights, and exchanges
 * lightmap results with the background thread; SetShaderConstants and ChooseProgram then use what
 * it left in nearestLights. Those entries point into pointLights or at noLight, so one of them may
 * dangle as soon as a light is erased, until Update refills them. Values the lightmap thread needs
 * are written under lock and copied out by GetLightmapInputs.
 */
#include "scene/lighting_manager.h"

#include <cmath>

#include "core/debug/debug_pane.h"
#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/vector_ops.h"
#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "scene/scene_world.h"
#include "scene/terrain.h"

namespace {

constexpr float kSunDistance = 5000.0f;
constexpr float kNewLightRank = 100.0f;

// One point for each eighth of the day: the first is midnight (t = 0), the fifth noon (t = 0.5).
const Vector3 kApexPoints[8] = {{0, 0, 0.1f},      {0, 0, 0.15f},     {0.3f, 0.1f, 0.5f}, {0.4f, 0.3f, 0.7f},
                                {0.4f, 0.5f, 1.0f}, {0.4f, 0.3f, 0.8f}, {0.6f, 0.1f, 0.5f}, {0, 0, 0.15f}};
const Vector3 kHorizonPoints[8] = {{0, 0, 0.05f},       {0, 0, 0.1f},       {0.5f, 0.4f, 0.2f},  {0.6f, 0.6f, 0.5f},
                                   {0.7f, 0.7f, 1.0f},  {0.45f, 0.4f, 0.9f}, {0.5f, 0.15f, 0.3f}, {0, 0, 0.1f}};

// Uniform names of the eight ranked lights: pl0..pl3 per pixel, vpl0..vpl3
// per vertex.
const char* const kLightPosNames[kMaxShaderLights] = {"pl0Pos",  "pl1Pos",  "pl2Pos",  "pl3Pos",
                                                      "vpl0Pos", "vpl1Pos", "vpl2Pos", "vpl3Pos"};
// Both tables are indexed by rank, so the best four lights are shaded per pixel and the next four
// per vertex.
const char* const kLightClrNames[kMaxShaderLights] = {"pl0Clr",  "pl1Clr",  "pl2Clr",  "pl3Clr",
                                                      "vpl0Clr", "vpl1Clr", "vpl2Clr", "vpl3Clr"};

// The colour a light hands the shaders: fading out with its life.
Vector3 FadedColour(const PointLight& light) {
    // A light with 1 of its 4 seconds left gives a quarter of its colour; a lifetime of 0 gives
    // black instead of a division by zero.
    const float fade = light.lifetime > 0.0f ? light.remaining / light.lifetime : 0.0f;
    return Mul(light.colour, fade);
}

void Fill(ColourSpline& spline, const Vector3 (&points)[8]) {
    spline.points.assign(std::begin(points), std::end(points));
    spline.Build();
}

}  // namespace

LightingManager::LightingManager(SceneWorld* w) : world(w) {
    lightmapData.fill(128);
    sun.colour = Vector3{1.0f, 0.9f, 0.8f};
    moon.colour = Vector3{0.25f, 0.25f, 0.55f};
    // Stencil shadows darken what they cover: the lights are a little
    // brighter to make up for it.
    if (g_Settings.shadowMode == 3) {
        sun.colour = Vector3{1.1f, 1.0f, 0.9f};
        moon.colour = Vector3{0.4f, 0.4f, 0.7f};
        ambient = Vector3{0.35f, 0.35f, 0.35f};
    }
    // Fills the slots that have no light: with 0 of 1 second left it fades to black, and
    // nearestLights holds eight valid pointers from the start.
    noLight = PointLight{{0, 0, 0}, {0, 0, 0}, 0.0f, 1.0f, 0, 0.0f};
    for (PointLight*& entry : nearestLights) entry = &noLight;
    Fill(apexSpline, kApexPoints);
    Fill(horizonSpline, kHorizonPoints);
}

// The thread works on this object's members, which are destroyed right after this body.
LightingManager::~LightingManager() { StopLightmapThread(); }

void LightingManager::Update(float dt) {
    const float t = world ? world->GetTimeOfDay() : 0.5f;
    Terrain* ground = world ? world->GetTerrain() : nullptr;

    // The sun and moon circle about (1, 1, 0): overhead at noon, opposite
    // each other.
    Matrix3 r;
    Matrix3FromAxisAngle(&r, Vector3{1.0f, 1.0f, 0.0f}, kTwoPi * t);
    Vector3 d;
    Matrix3TransformVector(&d, r, Vector3{0.0f, 0.0f, 1.0f});
    {
        // GetLightmapInputs copies these values under the same lock, so the lightmap thread cannot
        // get the sun of one frame with the bounds of another. The ranking below stays outside, as
        // that copy does not include it.
        ScopedLock guard(lock);
        if (ground) {
            // The margins leave the box 11 high even over flat ground, so GetLightmapMatrix has no
            // zero height to divide by.
            boundsMin = Vector3{ground->minX, ground->minY, ground->minHeight - 1.0f};
            boundsMax = Vector3{ground->maxX, ground->maxY, ground->maxHeight + 10.0f};
        }
        sun.direction = d;
        moon.direction = Negated(d);
        sun.position = Mul(d, -kSunDistance);
        moon.position = Mul(d, kSunDistance);
        // Without a current camera (a level still loading) the last
        // position stays.
        if (const Camera* camera = GetCurrentCamera()) cameraPosition = *camera->GetPosition();
    }
    DebugPane::SetHookFloat(t, "timeofday");
    // 0.1 at midnight, 0.2 at t = 0.25 and 0.3 at noon.
    const float a = 0.2f - 0.1f * std::cos(kTwoPi * t);
    ambient = Vector3{a, a, a};

    // Lifetimes. A light with no lifetime at all counts as spent.
    for (auto it = pointLights.begin(); it != pointLights.end();) {
        if (it->temporary) it->remaining -= dt;
        const bool spent = it->temporary && (it->remaining < 0.0f || !(it->lifetime > 0.0f));
        it = spent ? pointLights.erase(it) : std::next(it);
    }
    // Ranking: fresh and near the viewer first.
    const Vector3 viewer = world ? *world->GetViewerPosition() : Vector3{0.0f, 0.0f, 0.0f};
    for (PointLight& light : pointLights) {
        const float dx = light.position.x - viewer.x, dy = light.position.y - viewer.y,
                    dz = light.position.z - viewer.z;
        const float life = light.lifetime > 0.0f ? std::sqrt(std::max(light.remaining, 0.0f) / light.lifetime) : 0.0f;
        // At the viewer a fresh light ranks 1 / 15 = 0.067; one with a quarter of its life left
        // ranks 0.5 / 15 = 0.033, the same as a fresh one 15 units away. The 15 also prevents a
        // division by zero.
        light.rank = life / (std::sqrt(dx * dx + dy * dy + dz * dz) + 15.0f);
    }
    pointLights.sort([](const PointLight& a, const PointLight& b) { return a.rank > b.rank; });
    nearestCount = 0;
    for (PointLight& light : pointLights) {
        if (nearestCount == kMaxShaderLights) break;
        nearestLights[nearestCount++] = &light;
    }
    for (int i = nearestCount; i < kMaxShaderLights; ++i) nearestLights[i] = &noLight;

    apexSpline.Evaluate(&skyApexColour, t);
    horizonSpline.Evaluate(&skyHorizonColour, t);

    // The lightmap: made and computed here once, then kept up to date by
    // the thread.
    bool justCreated = false;
    if (!lightmapTextureTried) {
        // Set before the attempt, so a failed Create is not repeated every frame.
        lightmapTextureTried = true;
        terrain.store(ground, std::memory_order_release);
        if (lightmapTexture.Create(kLightmapSize, kLightmapSize, kTextureAlpha, 1, false)) {
            ComputeLightmap(false);
            UploadLightmap();
            lightmapRequested.store(0, std::memory_order_release);
            lightmapReady.store(0, std::memory_order_release);
            StartLightmapThread();
            justCreated = true;
        }
    }
    if (lightmapReady.load(std::memory_order_acquire)) {
        UploadLightmap();
        // Ready is cleared before the new request goes out. In the other order the thread could
        // finish in between, and clearing its flag would leave both at 0 with no further lightmap.
        lightmapReady.store(0, std::memory_order_release);
        lightmapRequested.store(1, std::memory_order_release);
    }
    // Raised last, so the thread started above leaves lightmapData alone until this frame is done
    // with it.
    if (justCreated) lightmapRequested.store(1, std::memory_order_release);
}

void LightingManager::SetShaderConstants(ShaderProgram* shader, int level) {
    if (!shader || level < 0 || level > 3) return;
    // Level 3 takes the sun, moon and ambient too: without them nothing at
    // the highest quality would be lit by the sky.
    const Vector3 light0Dir = Negated(sun.direction), light1Dir = Negated(moon.direction);
    shader->SetUniform3fv("lightAmbient", &ambient.x);
    shader->SetUniform3fv("light0Dir", &light0Dir.x);
    shader->SetUniform3fv("light1Dir", &light1Dir.x);
    shader->SetUniform3fv("light0Clr", &sun.colour.x);
    shader->SetUniform3fv("light1Clr", &moon.colour.x);
    // Level 0 gets no point lights. From level 1 on all eight slots are written, the empty ones
    // with black, so a slot that has lost its light does not keep the old colour.
    if (level == 0) return;
    for (int i = 0; i < kMaxShaderLights; ++i) {
        const PointLight& light = *nearestLights[i];
        const Vector3 colour = FadedColour(light);
        shader->SetUniform3fv(kLightPosNames[i], &light.position.x);
        shader->SetUniform3fv(kLightClrNames[i], &colour.x);
    }
}

float AboveHorizon(float towardLightZ) {
    const float t = std::fmin(std::fmax(towardLightZ * 4.0f, 0.0f), 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Vector3 LightingManager::UpwardLight() const {
    // An upward face meets a light as high as the light's direction is.
    const float sunZ = -sun.direction.z, moonZ = -moon.direction.z;
    // The height is also the cosine for a face pointing straight up. At a height of 0.125 the
    // horizon fade is 0.5, so the share is 0.0625.
    const float sunShare = AboveHorizon(sunZ) * std::fmax(sunZ, 0.0f);
    const float moonShare = AboveHorizon(moonZ) * std::fmax(moonZ, 0.0f);
    const Vector3 light = Add(ambient, Add(Mul(sun.colour, sunShare), Mul(moon.colour, moonShare)));
    return Vector3{std::fmin(light.x, 1.0f), std::fmin(light.y, 1.0f), std::fmin(light.z, 1.0f)};
}

PointLight* LightingManager::AddPointLight(const Vector3& position, const Vector3& colour, float lifetime) {
    if (g_Settings.shaderQuality == 0) return nullptr;
    // A list keeps its elements in place, so the returned pointer survives additions and the sort
    // in Update, but not the erasing of the spent light.
    pointLights.push_back(PointLight{position, colour, lifetime, lifetime, 1, kNewLightRank});
    return &pointLights.back();
}

PointLight* LightingManager::AddSteadyLight(const Vector3& position, const Vector3& colour) {
    // With temporary 0 Update leaves remaining alone, so the fade stays at 1 / 1, the full colour.
    pointLights.push_back(PointLight{position, colour, 1.0f, 1.0f, 0, kNewLightRank});
    return &pointLights.back();
}

void LightingManager::FadeOutLight(PointLight* light, float seconds) {
    if (!light) return;
    light->temporary = 1;
    light->remaining = seconds;
    // For 0 seconds or less FadedColour gives black from now on. Once Update has erased the spent
    // light, the caller's pointer must not be used.
    light->lifetime = seconds;
}

int LightingManager::GetNearestLights(PointLight** out) const {
    for (int i = 0; i < nearestCount; ++i) out[i] = nearestLights[i];
    return nearestCount;
}

bool LightingManager::AnyPointLightLit() const {
    for (int i = 0; i < nearestCount; ++i) {
        const Vector3 colour = FadedColour(*nearestLights[i]);
        if (colour.x != 0.0f || colour.y != 0.0f || colour.z != 0.0f) return true;
    }
    return false;
}

ShaderProgram* LightingManager::ChooseProgram(ShaderProgram* full, ShaderProgram* withoutPointLights) const {
    // A null or unloaded reduced program falls through to full, so callers need not check whether
    // it loaded.
    if (withoutPointLights && withoutPointLights->IsLoaded() && !AnyPointLightLit()) return withoutPointLights;
    return full;
}

void LoadWithoutPointLights(ShaderProgram* out, const std::string& base, bool vertexOnly, int level) {
    // Released even when nothing is loaded afterwards, so out does not keep an earlier program
    // that ChooseProgram could pick.
    out->Release();
    if (base.empty() || level < 1) return;
    out->Load(base, vertexOnly ? std::string() : base, {kNoPointLightsDefine});
}

Matrix4* LightingManager::GetLightmapMatrix(Matrix4* out) const {
    Matrix4 translate, scale;
    Matrix4Identity(&translate);
    Matrix4Identity(&scale);
    // With bounds from -1 to 1, x = 0.5 moves to 1.5 and is then scaled by 0.5 to 0.75.
    translate.m[3] = -boundsMin.x;
    translate.m[7] = -boundsMin.y;
    translate.m[11] = -boundsMin.z;
    scale.m[0] = 1.0f / (boundsMax.x - boundsMin.x);
    scale.m[5] = 1.0f / (boundsMax.y - boundsMin.y);
    scale.m[10] = 1.0f / (boundsMax.z - boundsMin.z);
    // Engine layout (column vectors): the translation applies first.
    return Matrix4Multiply(out, scale, translate);
}

LightmapInputs LightingManager::GetLightmapInputs() const {
    // The cast is needed because the method is const and lock is not mutable. Working from a copy
    // lets the ray casts run without holding the lock.
    ScopedLock guard(const_cast<CriticalSection&>(lock));
    LightmapInputs in;
    in.terrain = terrain.load(std::memory_order_acquire);
    in.boundsMin = boundsMin;
    in.boundsMax = boundsMax;
    in.cameraPosition = cameraPosition;
    in.sunPosition = sun.position;
    in.moonPosition = moon.position;
    return in;
}
