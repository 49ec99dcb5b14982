#include "scene/particles/particle_emitter.h"

#include "scene/particles/particle_pool.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
}

ParticleEmitter::ParticleEmitter(EmitterKind k, int p) : kind(k), pool(p) {}

bool ParticleEmitter::IsAlive() const { return life > 0.0f || !live.empty(); }

bool ParticleEmitter::Init(const EmitterParams*) { return false; }

bool ParticleEmitter::ClaimRing(int records) {
    count = records;
    ring.reserve(static_cast<size_t>(records));
    return ParticlePool::Allocate(this, pool, ring, records);
}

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

void SpinWrapped(RotatingParticle* p, float w, float dt) {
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
