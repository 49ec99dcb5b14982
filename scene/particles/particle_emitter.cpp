/*
 * Does the record handling that emitter kinds share: claiming a ring, handing out its slots in
 * turn, ageing the live records and giving the ring back. Both ring and live hold pointers to pool
 * records, so a claim must succeed before the first emission, and the two lists are emptied
 * together.
 */
#include "scene/particles/particle_emitter.h"

#include <algorithm>

#include "core/math/constants.h"
#include "scene/particles/particle_pool.h"
#include "scene/particles/particle_step.h"

namespace {
}

ParticleEmitter::ParticleEmitter(EmitterKind k, int p) : kind(k), pool(p) {}

bool ParticleEmitter::IsAlive() const { return life > 0.0f || !live.empty(); }

// A kind that does not override this cannot be started, as the manager drops an emitter whose Init
// fails.
bool ParticleEmitter::Init(const EmitterParams*) { return false; }

bool ParticleEmitter::ClaimRing(int records) {
    count = records;
    ring.reserve(static_cast<size_t>(records));
    return ParticlePool::Allocate(this, pool, ring, records);
}

// The record still holds the values of its last use, so the caller must set the ones it relies on.
Particle* ParticleEmitter::EmitFromRing() {
    Particle* p = ring[static_cast<size_t>(ringIndex)];
    live.push_back(p);
    ringIndex = (ringIndex + 1) % count;
    return p;
}

bool ParticleEmitter::ReleaseRing() {
    if (ring.empty()) return false;
    ParticlePool::Release(this, pool);
    ring.clear();
    live.clear();
    return true;
}

void ParticleEmitter::EmitPuff(float size, float puffLife) {
    RotatingParticle* p = AsRotating(EmitFromRing());
    p->rotation = RandomSigned();
    p->size = size;
    p->life = puffLife;
    p->position = position;
    p->velocity = Vector3{0.0f, 0.0f, 0.0f};
}

void ParticleEmitter::AgeFlames(float dt, float spin, float growth, float maxSize, float gravity, float drag,
                                Vector3* sum, int* count) {
    for (size_t i = 0; i < live.size();) {
        RotatingParticle* p = AsRotating(live[i]);
        p->life -= dt;
        if (sum) {
            *sum = Vector3{sum->x + p->position.x, sum->y + p->position.y, sum->z + p->position.z};
            ++*count;
        }
        SpinWrapped(p, spin, dt);
        // A size already above maxSize is left as it is, not cut down.
        if (p->size < maxSize) p->size = std::min(p->size + growth * dt, maxSize);
        // A life of exactly 0 lasts one more step. After an erase the next record sits at i, so i
        // must not advance.
        if (p->life < 0.0f) {
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ParticleStep(dt, p->position, p->velocity, gravity, drag);
        ++i;
    }
}

void SpinWrapped(RotatingParticle* p, float w, float dt) {
    // Each branch keeps the sign and so the direction: -6.30 wraps to about -0.02. One wrap is
    // enough while w dt stays below 2 pi.
    if (p->rotation < 0.0f) {
        p->rotation -= w * dt;
        if (p->rotation < -kTwoPi) p->rotation += kTwoPi;
    } else {
        p->rotation += w * dt;
        if (p->rotation > kTwoPi) p->rotation -= kTwoPi;
    }
}

void Spin(RotatingParticle* p, float w, float dt) {
    if (p->rotation < 0.0f) p->rotation -= w * dt;
    else p->rotation += w * dt;
}
