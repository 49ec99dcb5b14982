// Drawing the terrain: the segments in view, nearest first, each at the
// detail level and with the ground texture its distance calls for; and the
// "debugterrain" view of the sampled normals.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/debug/debug_pane.h"
#include "core/debug/debug_states.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "gfx/camera/camera.h"
#include "scene/lighting_manager.h"
#include "scene/scene_world.h"
#include "scene/terrain.h"
#include "scene/visibility_updater.h"

namespace {

constexpr float kLevel1Distance = 260.0f;
constexpr float kLevel2Distance = 540.0f;
constexpr float kNearTextureDistance = 120.0f;
constexpr float kMidTextureDistance = 250.0f;
constexpr float kDebugHalfSide = 85.0f;  // a 170 x 170 square
constexpr float kDebugSpacing = 0.7f;
constexpr float kDebugNormalLength = 0.3f;

// Shared by every terrain: with "debugterrain" on the ground shows on two
// frames out of four, so the normal lines can be seen through it.
std::atomic<unsigned> g_DebugFrame{0};

// Debug views are off without a console.
bool DebugViewOn(DebugState state) { return g_DebugPane.load() != nullptr && DebugStateOn(state); }

struct DrawnSegment {
    const TerrainSegmentRecord* record;
    float distance;
};

}  // namespace

void Terrain::Render(bool forceLowDetail) {
    if (!HasSegments()) return;
    const Camera* camera = GetCurrentCamera();
    const Vector3 eye = camera ? *camera->GetPosition() : Vector3{0.0f, 0.0f, 0.0f};

    if (DebugViewOn(DebugState::DebugTerrain)) {
        GfxUnbindShaderProgram();
        GfxUnbindTexture(0);
        Matrix4 identity;
        GfxSetWorldMatrix(Matrix4Identity(&identity));
        GfxBegin(kPrimitiveLines);
        for (float y = eye.y - kDebugHalfSide; y <= eye.y + kDebugHalfSide; y += kDebugSpacing)
            for (float x = eye.x - kDebugHalfSide; x <= eye.x + kDebugHalfSide; x += kDebugSpacing) {
                Vector3 n;
                SampleNormal(x, y, &n);
                const float z = SampleHeight(x, y);
                GfxColor3f(1.0f - std::fabs(n.x), 1.0f - std::fabs(n.y), 1.0f - std::fabs(n.z));
                GfxVertex3f(x, y, z);
                GfxVertex3f(x + kDebugNormalLength * n.x, y + kDebugNormalLength * n.y, z + kDebugNormalLength * n.z);
            }
        GfxEnd();
        const unsigned frame = g_DebugFrame.fetch_add(1) & 3u;
        if (frame >= 2) return;
    }

    std::vector<DrawnSegment> drawn;
    drawn.reserve(segments.size());
    for (const TerrainSegmentRecord& record : segments) {
        const Sphere sphere = record.collision->GetSphere();
        // Left out only when wholly outside the view.
        if (culler && culler->TestSphere(sphere) == 1) continue;
        drawn.push_back(DrawnSegment{&record, std::sqrt(Vector3DistanceSquared(eye, sphere.centre))});
    }
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const DrawnSegment& a, const DrawnSegment& b) { return a.distance < b.distance; });

    LightingManager* lighting = world ? world->GetLightingManager() : nullptr;
    ShaderProgram* shader = lighting ? lighting->ChooseProgram(&groundShader, &groundShaderNoPointLights) : &groundShader;
    shader->Use();
    if (lighting) lighting->SetShaderConstants(shader, groundShaderLevel);
    if (groundShaderLevel >= 2) {
        bumpTexture.Bind(1);
        shader->SetSampler("txtBump", 1);
    }
    if (groundShaderLevel >= 1) shader->SetSampler("landTex", 0);
    GfxSetWorldMatrix(&transform);
    GfxUploadMatrixUniforms();
    for (const DrawnSegment& d : drawn) {
        // The texture bands and the detail bands are independent.
        int level = d.distance > kLevel2Distance ? 2 : d.distance > kLevel1Distance ? 1 : 0;
        const Texture* texture = d.distance <= kNearTextureDistance ? &nearTexture
                                 : d.distance <= kMidTextureDistance ? &midTexture
                                                                     : &farTexture;
        if (forceLowDetail) {
            level = 2;
            texture = &farTexture;
        }
        texture->Bind(0);
        Mesh* mesh = level == 0 ? d.record->level0 : level == 1 ? d.record->level1 : d.record->level2;
        mesh->Draw(false);
    }
    GfxUnbindTexture(1);
    GfxUnbindTexture(2);
}
