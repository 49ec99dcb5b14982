#pragma once
// The light of a running level: sun and moon circling over the day, a grey
// ambient, up to eight ranked point lights for the shaders, the sky's
// zenith and horizon colours by time of day, and a 32 x 32 lightmap of the
// terrain that the "Lightmap" thread recomputes by ray casts.
//
// Threads: everything runs on the main thread except the lightmap
// computation. The thread works only while lightmapRequested is set and
// hands the result over with lightmapReady (acquire/release), and it reads
// the bounds, camera, sun and moon through a copy taken under the lighting
// lock. Lock order: render lock, then lighting lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <string>

#include "core/math/types.h"
#include "core/sys/threads.h"
#include "platform/renderer.h"
#include "scene/colour_spline.h"

class SceneWorld;
class Terrain;

struct DirectionalLight {
    Vector3 position;
    Vector3 direction;  // the way the light travels
    Vector3 colour;
};

struct PointLight {
    Vector3 position;
    Vector3 colour;     // components may exceed 1
    float remaining;    // seconds of life left
    float lifetime;     // seconds of life at the start
    uint8_t temporary;  // 1: counts down and dies
    float rank;         // larger ranks first
};

constexpr int kLightmapSize = 32;
constexpr int kMaxShaderLights = 8;
// The shaders' switch that leaves their point lights out.
constexpr const char* kNoPointLightsDefine = "NO_POINT_LIGHTS";

// The program of base (vertex stage, and fragment stage unless vertexOnly)
// once more without point lights, into out; left unloaded below light
// level 1, whose shaders have none.
void LoadWithoutPointLights(ShaderProgram* out, const std::string& base, bool vertexOnly, int level);

// How much of the sun's or the moon's light reaches the world, towardLightZ
// being the height of the unit direction to it: none below the horizon, all
// of it from a quarter of the way up, smoothly between (the shaders'
// AboveHorizon).
float AboveHorizon(float towardLightZ);

// What one lightmap computation reads, copied under the lighting lock.
struct LightmapInputs {
    Terrain* terrain = nullptr;
    Vector3 boundsMin{-1.0f, -1.0f, -1.0f};
    Vector3 boundsMax{1.0f, 1.0f, 1.0f};
    Vector3 cameraPosition{0.0f, 0.0f, 0.0f};
    Vector3 sunPosition{0.0f, 0.0f, 0.0f};
    Vector3 moonPosition{0.0f, 0.0f, 0.0f};
};

class LightingManager {
public:
    // world may be null: no terrain, time of day 0.5, viewer at the origin.
    explicit LightingManager(SceneWorld* world);
    // Stops the lightmap thread first.
    ~LightingManager();
    LightingManager(const LightingManager&) = delete;
    LightingManager& operator=(const LightingManager&) = delete;

    // Once a frame.
    void Update(float dt);
    // The light constants of a shader level (0..3) into the program in use.
    void SetShaderConstants(ShaderProgram* shader, int level);
    // The light a surface facing straight up gets, as the lit shaders give
    // it: ambient, then the sun and the moon faded out below the horizon,
    // each channel at most 1.
    Vector3 UpwardLight() const;

    // A temporary light (nothing, and null, while the shader quality is 0).
    PointLight* AddPointLight(const Vector3& position, const Vector3& colour, float lifetime);
    // A permanent light whatever the settings; the caller may move it or
    // fade it out.
    PointLight* AddSteadyLight(const Vector3& position, const Vector3& colour);
    // The light dies away over seconds (at once for 0 or less).
    void FadeOutLight(PointLight* light, float seconds);
    // The real entries of the ranking, best first; their number.
    int GetNearestLights(PointLight** out) const;
    // Some ranked light gives the shaders a colour other than black.
    bool AnyPointLightLit() const;
    // What to draw with: withoutPointLights while no point light is lit
    // and it loaded (the same picture, for less work a pixel), else full.
    ShaderProgram* ChooseProgram(ShaderProgram* full, ShaderProgram* withoutPointLights) const;
    // World position -> lightmap box coordinates (0..1 inside).
    Matrix4* GetLightmapMatrix(Matrix4* out) const;

    // The thread runs only while the shader quality is above 2.
    void StartLightmapThread();
    void StopLightmapThread();
    bool IsLightmapThreadRunning() const { return lightmapThread != nullptr; }
    // Into lightmapData; nothing unless the shader quality is above 2.
    // slow pauses after each row.
    void ComputeLightmap(bool slow);
    // 0..255 for a point just below the ground.
    uint8_t LightmapTexel(const Vector3& p) const;
    void UploadLightmap();

    CriticalSection& GetLock() { return lock; }
    LightmapInputs GetLightmapInputs() const;

    CriticalSection lock;
    Thread* lightmapThread = nullptr;
    std::array<uint8_t, kLightmapSize * kLightmapSize> lightmapData{};
    Texture lightmapTexture;
    Vector3 boundsMin{-1.0f, -1.0f, -1.0f};
    Vector3 boundsMax{1.0f, 1.0f, 1.0f};
    std::atomic<uint8_t> lightmapRequested{0};
    std::atomic<uint8_t> lightmapReady{0};
    int32_t lightmapUploads = 0;
    SceneWorld* world;
    std::atomic<Terrain*> terrain{nullptr};
    Vector3 cameraPosition{0.0f, 0.0f, 0.0f};
    Vector3 ambient{0.3f, 0.3f, 0.3f};
    DirectionalLight sun{};
    DirectionalLight moon{};
    std::list<PointLight> pointLights;
    PointLight* nearestLights[kMaxShaderLights];
    int32_t nearestCount = 0;
    PointLight noLight{};
    Vector3 skyApexColour{0.0f, 0.0f, 0.0f};
    Vector3 skyHorizonColour{0.0f, 0.0f, 0.0f};
    ColourSpline apexSpline;
    ColourSpline horizonSpline;
    // The lightmap texture was tried once (made or not).
    bool lightmapTextureTried = false;

private:
    static void LightmapThreadProc(Thread* thread, void* user);
    void ComputeLightmapFrom(const LightmapInputs& in, bool slow);
    uint8_t TexelFrom(const LightmapInputs& in, const Vector3& p) const;
};
