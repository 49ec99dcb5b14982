/*
 * Keeps the world's smoke puffs, from being added through rising and spinning to fading out.
 * Update ages and moves them, and Render draws the ones in view as turned billboards through the
 * shared quad batches.
 */
#include <algorithm>

#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_step.h"
#include "scene/particles/particle_visibility.h"

namespace {
constexpr float kPuffLift = -0.1f;  // gravity scale: rises
constexpr float kPuffSpin = 3.0f;   // radians per second
}  // namespace

void ParticleManager::AddSmokePuff(const Vector3& position, const Vector3& velocity, const Vector3& colour, float size) {
    SmokePuff puff;
    puff.position = position;
    puff.velocity = velocity;
    puff.life = kSmokePuffLife;
    puff.colour = colour;
    puff.spin = 0.0f;
    puff.size = size;
    smokePuffs.push_back(puff);
}

void ParticleManager::UpdateSmokePuffs(float dt) {
    for (auto it = smokePuffs.begin(); it != smokePuffs.end();) {
        // Erased by the update after the one that brought its life to 0.
        if (it->life == 0.0f) {
            it = smokePuffs.erase(it);
            continue;
        }
        ParticleStep(dt, it->position, it->velocity, kPuffLift, 0.0f);
        // The clamp makes a spent life exactly 0, which the equality test above depends on.
        it->life = std::max(it->life - dt, 0.0f);
        it->spin += kPuffSpin * dt;
        ++it;
    }
}

void ParticleManager::RenderSmokePuffs() {
    GfxUnbindShaderProgram();
    auto puff = smokePuffs.begin();
    // Each call fills at most one slot and returns false when the puffs run out. The iterator
    // lives outside the lambda so that it carries on from call to call, and culled puffs use up no
    // slot.
    DrawQuadBatches(&cloudTexture, [&](const QuadSlot& slot) {
        while (puff != smokePuffs.end()) {
            const SmokePuff& p = *puff++;
            if (ParticleCulled(p.position)) continue;
            const float t = p.life * 0.33333334f;
            // t is both the birth alpha and the blend weight, so the drawn alpha is t squared: a
            // life of 1.5 gives t = 0.5 and alpha 0.25.
            BuildParticleQuad(slot, p.position, Vector4{p.colour.x, p.colour.y, p.colour.z, t},
                              Vector4{p.colour.x, p.colour.y, p.colour.z, 0.0f}, t, p.size, p.spin);
            return true;
        }
        return false;
    });
}
