/*
 * Turns an emitter's live list into quads, either billboards or tracers along the velocity. Both
 * functions give the batch loop a callback that keeps its place in the list, so a list too long
 * for one batch goes on where the last one stopped. Culled records are passed over inside the
 * callback and use up no quad slot.
 */
#include "scene/particles/particle_batch.h"

#include "core/math/vector.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_visibility.h"

namespace {
constexpr float kStreakHiddenNearMuzzle = 10.0f;
}

void RenderParticleBatch(ParticleEmitter* emitter, Texture* texture, const Vector4& birthColour,
                         const Vector4& deathColour) {
    GfxUnbindShaderProgram();
    GfxSetCullMode(kCullNone);
    const std::vector<Particle*>& live = emitter->live;
    const float particleLife = emitter->particleLife;
    size_t next = 0;
    DrawQuadBatches(texture, [&](const QuadSlot& slot) {
        while (next < live.size()) {
            const Particle* p = live[next++];
            if (ParticleCulled(p->position)) continue;
            // A particleLife of 0 cannot be divided by and gives t = 0. There is no upper limit,
            // so a life above particleLife gives t above 1.
            float t = particleLife != 0.0f ? p->life / particleLife : 0.0f;
            if (t < 0.0f) t = 0.0f;
            BuildParticleQuad(slot, p->position, birthColour, deathColour, t, p->GetSize(), p->GetRotation());
            return true;
        }
        return false;
    });
}

void RenderStreakBatch(ParticleEmitter* emitter, Texture* texture, const Vector4& colour) {
    GfxUnbindShaderProgram();
    GfxSetCullMode(kCullNone);
    const std::vector<Particle*>& live = emitter->live;
    const float hiddenSquared = kStreakHiddenNearMuzzle * kStreakHiddenNearMuzzle;
    size_t next = 0;
    DrawQuadBatches(texture, [&](const QuadSlot& slot) {
        while (next < live.size()) {
            const Particle* p = live[next++];
            if (ParticleCulled(p->position)) continue;
            Vector3 offset;
            Vector3Subtract(p->position, &offset, emitter->position);
            // Squares are compared to save a root: an offset of (6, 8, 0) gives exactly 100 and is
            // drawn.
            if (Vector3Dot(offset, offset) < hiddenSquared) continue;
            BuildStreakQuad(slot, p->position, SafeNormalised(p->velocity), colour);
            return true;
        }
        return false;
    });
}
