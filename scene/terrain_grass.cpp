// Grass tufts: scattered once over grass ground, faded in and out around
// the camera within a per-frame budget, drawn as crossed upright quads that
// the grass shader forms and sways.
#include <algorithm>
#include <cmath>

#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/random.h"
#include "gfx/camera/camera.h"
#include "scene/lighting_manager.h"
#include "scene/scene_world.h"
#include "scene/terrain.h"

namespace {

constexpr float kDensity = 0.023f;  // tufts per square unit
constexpr float kGrassLow = 0.25f;
constexpr float kGrassHigh = 0.5f;
constexpr float kNear2 = 10000.0f;    // 100: all shown
constexpr float kShow2 = 40000.0f;    // 200: the thinned ones shown
constexpr float kDrop2 = 90000.0f;    // 300: dropped at once
constexpr float kWalkPerSecond = 7500.0f;
constexpr float kScanPerSecond = 25000.0f;
constexpr int kMinPerFrame = 10;

// About one tuft in ten, with no stored random value.
bool PassesThinning(const Vector3& p) { return std::fmod(std::fabs(p.x + p.y + p.z), 0.1f) < 0.01f; }

bool WantsShowing(float d2, const Vector3& p) { return d2 <= kNear2 || (d2 < kShow2 && PassesThinning(p)); }

}  // namespace

void Terrain::ScatterGrass() {
    activeTufts.clear();
    walkCursor = activeTufts.end();
    tufts.clear();
    scanCursor = 0;
    grassTime = -200.0f * RandomUnit();
    grassPhase = -200.0f * RandomUnit();
    if (!HasSegments()) return;
    const int count = static_cast<int>(sizeY * sizeX * kDensity);
    if (count <= 0) return;
    // Never grown past this: the active list points into it.
    tufts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float x = RandomUnit() * sizeX + minX;
        const float y = RandomUnit() * sizeY + minY;
        // A hit of this straight-down ray lies at exactly (x, y), so the
        // ground material there decides before the cast whether a hit
        // could be kept.
        const float m = SampleGroundMaterial(x, y);
        if (!(m >= kGrassLow && m <= kGrassHigh)) continue;
        Vector3 hit, normal;
        if (!RayCastFast(Ray{Vector3{x, y, 1000.0f}, Vector3{0.0f, 0.0f, -1.0f}}, &hit, &normal, 1)) continue;
        if (world && world->IsUnderWater(hit, nullptr)) continue;
        const float yaw = RandomUnit() * kTwoPi;
        const float scale = RandomUnit() * 0.3f + 0.7f;
        tufts.push_back(GrassTuft{hit, yaw, scale, 0.0f});
    }
}

void Terrain::UpdateGrass(float dt) {
    if (!HasSegments()) return;
    grassPhase += dt;
    grassTime += (std::sin(grassPhase) * 0.5f + 0.8f) * dt;
    float cx = 0.0f, cy = 0.0f;
    if (const Camera* camera = GetCurrentCamera()) {
        cx = camera->GetPosition()->x;
        cy = camera->GetPosition()->y;
    }
    auto distance2 = [&](const Vector3& p) { return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy); };

    // Walk the active tufts: a whole fade takes about a second whatever
    // their number.
    const int active = static_cast<int>(activeTufts.size());
    if (active > 0) {
        int n = std::max(static_cast<int>(dt * kWalkPerSecond), kMinPerFrame);
        n = std::min(n, active);
        const float step = dt * (static_cast<float>(active) / static_cast<float>(n));
        for (int i = 0; i < n && !activeTufts.empty(); ++i) {
            if (walkCursor == activeTufts.end()) walkCursor = activeTufts.begin();
            GrassTuft& tuft = **walkCursor;
            const float d2 = distance2(tuft.position);
            if (WantsShowing(d2, tuft.position)) {
                tuft.fade = std::min(tuft.fade + step, 1.0f);
                ++walkCursor;
                continue;
            }
            tuft.fade -= step;
            if (d2 > kDrop2 || tuft.fade <= 0.0f) {
                tuft.fade = 0.0f;
                walkCursor = activeTufts.erase(walkCursor);
            } else {
                ++walkCursor;
            }
        }
    }

    // Scan every tuft in turn for ones to bring in.
    const int count = static_cast<int>(tufts.size());
    if (scanCursor >= count) scanCursor = 0;
    int m = std::max(static_cast<int>(dt * kScanPerSecond), kMinPerFrame);
    m = std::min(m, count - scanCursor);
    for (int i = 0; i < m; ++i, ++scanCursor) {
        GrassTuft& tuft = tufts[static_cast<size_t>(scanCursor)];
        if (tuft.fade > 0.0f) continue;
        const float d2 = distance2(tuft.position);
        if (d2 < kNear2 || (d2 < kShow2 && PassesThinning(tuft.position))) activeTufts.push_back(&tuft);
    }
    if (walkCursor == activeTufts.end()) walkCursor = activeTufts.begin();
}

void Terrain::RenderGrass() {
    if (!HasSegments()) return;
    GfxUnbindTexture(0);
    Matrix4 identity;
    GfxSetWorldMatrix(Matrix4Identity(&identity));
    grassTexture.Bind(0);
    grassShader.Use();
    grassShader.SetUniform1fv("time", &grassTime);
    // Lit like the ground, so that it darkens with it at night.
    if (LightingManager* lighting = world ? world->GetLightingManager() : nullptr)
        lighting->SetShaderConstants(&grassShader, 0);
    GfxSetCullMode(kCullNone);
    // A corner is told by (s, t) and the height only: the shader spreads
    // the quad by s about the tuft's yaw plus angExtra.
    struct Corner {
        float s, t;
        bool top;
    };
    static const Corner kCorners[6] = {{1, 1, false}, {0, 1, false}, {1, 0, true},
                                       {1, 0, true},  {0, 1, false}, {0, 0, true}};
    for (const float angExtra : {0.0f, kHalfPi}) {
        grassShader.SetUniform1fv("angExtra", &angExtra);
        GfxBegin(kPrimitiveTriangles);
        for (const GrassTuft* tuft : activeTufts) {
            GfxColor4f(1.0f, 1.0f, 1.0f, tuft->fade);
            for (const Corner& c : kCorners) {
                GfxTexCoord3f(c.s, c.t, tuft->yaw);
                GfxVertex3f(tuft->position.x, tuft->position.y,
                            c.top ? tuft->position.z + tuft->scale : tuft->position.z);
            }
        }
        GfxEnd();
    }
}
