// The terrain lightmap: 32 x 32 texels of sun and moon glare off the
// ground toward the camera, computed by ray casts on the "Lightmap" thread
// and uploaded by the main thread.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/vector.h"
#include "core/settings/settings.h"
#include "platform/time.h"
#include "scene/lighting_manager.h"
#include "scene/scene_world.h"
#include "scene/terrain.h"

namespace {

constexpr int kPeriodSeveralMs = 30;
constexpr int kPeriodOneMs = 60;
constexpr unsigned kSlowRowPauseMs = 15;
constexpr float kRayStartHeight = 9999.0f;
// A texel that neither light reaches gets 0.3, stored as 76. Full sun glare alone brings it to
// 1.1, which TexelFrom caps at 255.
constexpr float kBaseLight = 0.3f;
constexpr float kSunWeight = 0.8f;
constexpr float kMoonWeight = 0.4f;
// How far the shadow ray's hit may lie from the texel before something
// else counts as in the way.
constexpr float kShadowTolerance = 0.2f;

// Asked again at each start, computation and upload, so lowering the quality turns these into
// no-ops while a running thread goes on looping.
bool LightmapWanted() { return g_Settings.shaderQuality > 2; }

Vector3 Unit(const Vector3& v) {
    const float len = Vector3Length(v);
    return len > 0.0f ? Vector3{v.x / len, v.y / len, v.z / len} : Vector3{0.0f, 0.0f, 0.0f};
}

}  // namespace

void LightingManager::StartLightmapThread() {
    if (!LightmapWanted() || lightmapThread) return;
    lightmapThread = new Thread(&LightingManager::LightmapThreadProc, "Lightmap", this);
}

void LightingManager::StopLightmapThread() {
    // Deleting null does nothing, so stopping twice, the second time from the destructor, does no
    // harm.
    delete lightmapThread;  // sets the stop flag and waits
    lightmapThread = nullptr;
}

void LightingManager::ComputeLightmap(bool slow) {
    if (!LightmapWanted()) return;
    // One copy serves the whole map, so its texels share the same sun, moon and camera even while
    // Update moves them.
    ComputeLightmapFrom(GetLightmapInputs(), slow);
}

uint8_t LightingManager::LightmapTexel(const Vector3& p) const { return TexelFrom(GetLightmapInputs(), p); }

void LightingManager::ComputeLightmapFrom(const LightmapInputs& in, bool slow) {
    Terrain* ground = in.terrain;
    const float spanX = in.boundsMax.x - in.boundsMin.x, spanY = in.boundsMax.y - in.boundsMin.y;
    const float sx = spanX / 31.0f, sy = spanY / 31.0f;
    float y = in.boundsMin.y + spanY / 32.0f;
    for (int r = 0; r < kLightmapSize; ++r) {
        float x = in.boundsMin.x + spanX / 32.0f;
        for (int j = 0; j < kLightmapSize; ++j) {
            const int k = kLightmapSize * r + j;
            Vector3 hit{0.0f, 0.0f, 99999.0f}, normal{0.0f, 0.0f, 0.0f};
            const Ray down{Vector3{x, y, kRayStartHeight}, Vector3{0.0f, 0.0f, -1.0f}};
            if (ground && ground->RayCast(down, &hit, &normal, true, 1)) {
                // Moved 0.01 into the ground, so that the segment from the light crosses the
                // surface just before its end. A segment ending right on the surface could miss
                // it, and TexelFrom would then skip the light.
                const Vector3 p{hit.x - 0.01f * normal.x, hit.y - 0.01f * normal.y, hit.z - 0.01f * normal.z};
                lightmapData[static_cast<size_t>(k)] = TexelFrom(in, p);
            } else {
                // A hole: the average of the texel and its neighbours.
                int sum = lightmapData[static_cast<size_t>(k)], n = 1;
                // The left and upper neighbours already hold this pass's values, the right and
                // lower ones still the earlier contents, at first the constructor's 128. A corner
                // averages 3 texels, an inner one 5.
                auto add = [&](int at) {
                    sum += lightmapData[static_cast<size_t>(at)];
                    ++n;
                };
                if (j >= 1) add(k - 1);
                if (j <= 30) add(k + 1);
                if (r > 0) add(k - kLightmapSize);
                if (r < 31) add(k + kLightmapSize);
                lightmapData[static_cast<size_t>(k)] = static_cast<uint8_t>(sum / n);
            }
            x += sx;
        }
        // The 32 pauses of 15 ms spread one map over at least 480 ms.
        if (slow) PlatformSleep(kSlowRowPauseMs);
        y += sy;
    }
}

uint8_t LightingManager::TexelFrom(const LightmapInputs& in, const Vector3& p) const {
    float total = kBaseLight;
    const struct {
        Vector3 position;
        float weight;
    } lights[2] = {{in.sunPosition, kSunWeight}, {in.moonPosition, kMoonWeight}};
    for (const auto& light : lights) {
        Vector3 h, n;
        if (!in.terrain || !in.terrain->IntersectSegment(LineSegment{light.position, p}, &h, &n, true, 0)) continue;
        // The segment stopped short of the texel: something is in the way.
        const float gap = std::fabs(Vector3Distance(p, light.position) - Vector3Distance(h, light.position));
        // The texel lies 0.01 under the surface, so its own ground gives a gap of about 0.01 in
        // steep light and 0.1 when the light comes in at a cosine of 0.1; both pass. A hit 10
        // units nearer the light fails and the light adds nothing.
        if (!(gap < kShadowTolerance)) continue;
        const Vector3 i = Unit(Vector3{h.x - light.position.x, h.y - light.position.y, h.z - light.position.z});
        const Vector3 e = Unit(Vector3{in.cameraPosition.x - h.x, in.cameraPosition.y - h.y,
                                       in.cameraPosition.z - h.z});
        // Mirrors the light's path at the ground, which needs a unit normal. Light going straight
        // down on flat ground has a dot product of -1, so in2 is -2 and the mirrored z is -1 + 2 =
        // 1, straight up; a camera overhead then sees the full glare.
        const float in2 = 2.0f * Vector3Dot(i, n);
        const Vector3 mirror{i.x - in2 * n.x, i.y - in2 * n.y, i.z - in2 * n.z};
        total += light.weight * std::max(0.0f, Vector3Dot(e, mirror));
    }
    const float value = std::floor(total * 255.0f);
    return static_cast<uint8_t>(std::min(value, 255.0f));
}

void LightingManager::UploadLightmap() {
    if (!LightmapWanted()) return;
    ScopedLock render(g_RenderLock);
    ScopedLock lighting(lock);
    TextureLock texels(&lightmapTexture, false, true);
    void* pixels = nullptr;
    int rowPitch = 0, slicePitch = 0, bits = 0, width = 0, height = 0, depth = 0;
    // The copy needs one byte a texel and room for 32 x 32; otherwise the request flag and the
    // upload count stay as they are.
    if (!texels.GetLayout(&pixels, &rowPitch, &slicePitch, &bits, &width, &height, &depth) || bits != 8 ||
        width < kLightmapSize || height < kLightmapSize)
        return;
    uint8_t* rows = static_cast<uint8_t*>(pixels);
    // Copied row by row because rowPitch may be larger than the 32 bytes of a row.
    for (int r = 0; r < kLightmapSize; ++r)
        std::memcpy(rows + static_cast<size_t>(r) * static_cast<size_t>(rowPitch),
                    lightmapData.data() + static_cast<size_t>(r) * kLightmapSize, kLightmapSize);
    lightmapRequested.store(0, std::memory_order_release);
    ++lightmapUploads;
}

void LightingManager::LightmapThreadProc(Thread* thread, void* user) {
    LightingManager* self = static_cast<LightingManager*>(user);
    const int period = ThreadPeriodMs(kPeriodSeveralMs, kPeriodOneMs);
    const bool slow = period == kPeriodOneMs;
    while (!thread->StopRequested()) {
        PlatformSleep(static_cast<unsigned>(period));
        if (!self->lightmapRequested.load(std::memory_order_acquire) ||
            !self->terrain.load(std::memory_order_acquire) || !self->world)
            continue;
        // A stop may have been asked for during the sleep, and ComputeLightmap does not look at
        // the flag once it has begun.
        if (thread->StopRequested()) break;
        {
            // Wait until nobody changes the world's lists, without keeping it.
            ScopedLock pass(self->world->GetLock());
        }
        self->ComputeLightmap(slow);
        // The request is cleared before the result is handed over, so that
        // the next request, made right after the upload, is never lost.
        self->lightmapRequested.store(0, std::memory_order_release);
        // This release store pairs with the acquire load in Update, so the main thread sees the
        // finished lightmapData before it uploads.
        self->lightmapReady.store(1, std::memory_order_release);
    }
}
