/*
 * Gathers the live sparks of the visible ricochet emitters, then writes them as line pairs into
 * the shared line buffer, one batch at a time. Each batch is locked, filled, unlocked and drawn
 * before the next one reuses the buffer.
 */
#include <vector>

#include "core/math/color.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_quads.h"
#include "scene/particles/particle_visibility.h"

namespace {
constexpr float kTrail = 0.02f;  // a spark line reaches back this share of a second
}

// Every ricochet emitter's sparks as short yellow lines fading with their
// life. Without a visibility object nothing is drawn.
void ParticleManager::RenderRicochetSparks() {
    GfxUnbindTexture(0);
    GfxUnbindShaderProgram();
    GfxSetCullMode(kCullNone);
    if (!particleVisibility) return;
    std::vector<const Particle*> sparks;
    for (const RicochetEmitter& emitter : ricochets)
        if (!ParticleCulled(emitter.position)) sparks.insert(sparks.end(), emitter.live.begin(), emitter.live.end());
    size_t next = 0;
    while (next < sparks.size()) {
        VertexBufferLock lock(&g_ParticleLineVertices, true);
        ParticleLineVertex* v = nullptr;
        if (!lock.GetPointer(&v)) return;
        int written = 0;
        // Room for both ends of a line is checked first. The 500 vertices hold 250 sparks, and
        // next carries the rest into another batch.
        for (; next < sparks.size() && written + 2 <= kLineVertexCount; ++next) {
            const Particle* p = sparks[next];
            // Life runs from 1 down to 0, so 0.5 gives alpha 127.
            const PackedColor alpha = static_cast<PackedColor>(static_cast<int>(p->life * 255.0f)) & 0xFFu;
            const PackedColor colour = (ColorToPacked(1.0f, 1.0f, 0.0f, 0.0f) & 0x00FFFFFFu) | (alpha << 24);
            v[written++] = ParticleLineVertex{p->position, colour};
            // At the launch speed of 6 the line is 0.12 units long.
            v[written++] = ParticleLineVertex{
                Vector3{p->position.x - kTrail * p->velocity.x, p->position.y - kTrail * p->velocity.y,
                        p->position.z - kTrail * p->velocity.z},
                colour};
        }
        lock.Unlock();
        if (written == 0) return;
        g_ParticleLineVertices.Bind();
        GfxDrawLines(written / 2);
    }
}
