/*
 * Builds jagged bolts through random points about a box, ages them and draws each as a wide
 * coloured glow with a thin white core over it. The points, the widening direction and the shift
 * towards the viewer are fixed when a bolt is added, from the view at that moment; drawing only
 * scales the width and alpha by the remaining life. Both passes walk the list with a bolt and
 * segment cursor that carries over from one quad batch to the next.
 */
#include <algorithm>

#include "core/math/color.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "gfx/camera/camera.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_step.h"
#include "scene/particles/view_basis.h"

namespace {

constexpr float kTowardViewer = 0.1f;
constexpr float kGlowWidth = 0.14f;
constexpr float kCoreWidth = 0.015f;
constexpr float kGlowAlpha = 191.25f;  // 0.75 of full alpha
constexpr float kCoreAlpha = 255.0f;

// The colour with an alpha byte given as 0..255, truncated (the top byte
// in both back ends' orders).
PackedColor WithAlpha(const Vector3& rgb, float alphaByte) {
    // The cast drops the fraction: a glow at half strength is 0.5 * 191.25 = 95.625 and becomes
    // 95.
    const PackedColor alpha = static_cast<PackedColor>(static_cast<int>(alphaByte)) & 0xFFu;
    return (ColorToPacked(rgb.x, rgb.y, rgb.z, 0.0f) & 0x00FFFFFFu) | (alpha << 24);
}

// Segment k of a bolt as one quad, W the half-width offset; the bolt starts
// and ends in a point.
void WriteSegment(const QuadSlot& slot, const LightningBolt& bolt, int k, const Vector3& w, PackedColor colour) {
    const std::vector<Vector3>& s = bolt.strip;
    const size_t i = static_cast<size_t>(2 * k);
    Vector3 c0 = Add(s[i], w), c1 = Sub(s[i + 1], w), c2 = Sub(s[i + 3], w), c3 = Add(s[i + 2], w);
    if (k == 0) {
        c0 = s[0];
        c1 = s[1];
    }
    // With two points the only segment is both first and last. Its far end then stays wide, since
    // closing both ends would leave a quad without area.
    if (k == bolt.count - 2 && k != 0) {
        c2 = s[i + 3];
        c3 = s[i + 2];
    }
    WriteQuad(slot, c0, c1, c2, c3, colour);
}

// One pass over every bolt; false when a lock failed.
bool DrawBoltPass(const std::list<LightningBolt>& bolts, Texture* texture, bool glow) {
    auto bolt = bolts.begin();
    int segment = 0;
    return DrawQuadBatches(texture, [&](const QuadSlot& slot) {
        // A bolt of n points has n - 1 segments, so the cursor moves to the next bolt once that
        // many are written.
        while (bolt != bolts.end() && segment >= bolt->count - 1) {
            ++bolt;
            segment = 0;
        }
        if (bolt == bolts.end()) return false;
        // Stays at 1 until half a second is left. At life 0.25, a is 0.5 and the glow's half width
        // is 0.07 times the length of side.
        const float a = std::min(2.0f * bolt->life, 1.0f);
        const Vector3 w = Mul(bolt->side, (glow ? kGlowWidth : kCoreWidth) * a);
        const PackedColor colour = glow ? WithAlpha(bolt->colour, a * kGlowAlpha)
                                        : WithAlpha(Vector3{1.0f, 1.0f, 1.0f}, a * kCoreAlpha);
        WriteSegment(slot, *bolt, segment, w, colour);
        ++segment;
        return true;
    });
}

}  // namespace

void ParticleManager::AddLightningBolts(const OrientedBox& box, int count, const Vector3& colour, float strength,
                                        float size) {
    // A bolt needs two points and a viewer to face.
    const Camera* camera = GetCurrentCamera();
    if (count < 2 || !camera) return;
    LightningBolt bolt;
    bolt.points.reserve(static_cast<size_t>(count));
    bolt.strip.reserve(2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vector3 p = box.centre;
        for (int axis = 0; axis < 3; ++axis) p = Add(p, Mul(box.axis[axis], box.half[axis] * RandomSigned() * size));
        bolt.points.push_back(p);
        bolt.strip.push_back(p);
        bolt.strip.push_back(p);
    }
    const Vector3 toCamera = SafeNormalised(Sub(*camera->GetPosition(), bolt.points[0]));
    const Vector3 along = SafeNormalised(Sub(bolt.points[static_cast<size_t>(count - 1)], bolt.points[0]));
    // The bolt is widest when seen from the side; seen end on, the cross product nears zero and so
    // does the width.
    Vector3Cross(&bolt.side, toCamera, along);
    // Overwrites the unshifted pairs stored above, while points keeps the original positions.
    for (size_t i = 0; i < bolt.points.size(); ++i)
        bolt.strip[2 * i] = bolt.strip[2 * i + 1] = Sub(bolt.points[i], Mul(g_ViewForward, kTowardViewer));
    bolt.life = kBoltLifePerStrength * strength;
    bolt.count = count;
    bolt.colour = colour;
    bolts.push_back(std::move(bolt));
}

void ParticleManager::UpdateLightningBolts(float dt) {
    for (auto it = bolts.begin(); it != bolts.end();) {
        // Erased by the update after the one that brought its life to 0.
        if (it->life == 0.0f) {
            it = bolts.erase(it);
            continue;
        }
        // The clamp ends on exactly 0, which the equality test above depends on.
        it->life = std::max(it->life - dt, 0.0f);
        ++it;
    }
}

void ParticleManager::RenderLightningBolts() {
    GfxUnbindShaderProgram();
    // A failed lock in the glow pass skips the core as well, so no core appears without its glow.
    if (!DrawBoltPass(bolts, &boltGlowTexture, true)) return;
    DrawBoltPass(bolts, &boltCoreTexture, false);
}
