#include <algorithm>

#include "scene/particles/emitters.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_pool.h"
#include "scene/particles/particle_step.h"

namespace {
const char* const kFlameTexture = "data\\particles\\flame.png";
constexpr int kRing = 40;
constexpr float kPuffLife = 1.5f;
constexpr float kEmitInterval = 0.05f;
constexpr float kLift = -0.1f;
}  // namespace

bool LoadParticleTexture(Texture& texture, const char* path) { return texture.Load(path, kTextureAsFile, true, true); }

bool TrailEmitter::Init(const EmitterParams* params) {
    ringIndex = 0;
    timer = 0.0f;
    if (!ClaimRing(kRing)) return false;
    LoadParticleTexture(texture, kFlameTexture);
    particleLife = kPuffLife;
    lift = kLift;
    position = params->position;
    life = kPuffLife;
    return true;
}

void TrailEmitter::Release() {
    texture.Release();
    ReleaseRing();
}

void TrailEmitter::Update(float dt) {
    for (size_t i = 0; i < live.size();) {
        RotatingParticle* p = AsRotating(live[i]);
        p->life -= dt;
        SpinWrapped(p, 1.0f, dt);
        if (p->size < 0.5f) p->size = std::min(p->size + 0.5f * dt, 0.5f);
        if (p->life < 0.0f) {
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ParticleStep(dt, p->position, p->velocity, lift, 0.0f);
        ++i;
    }
    timer += dt;
    if (timer > kEmitInterval && life > 0.0f) {
        RotatingParticle* p = AsRotating(EmitFromRing());
        p->rotation = RandomSigned();
        p->size = 0.1f;
        p->life = particleLife;
        p->position = position;
        p->velocity = Vector3{0.0f, 0.0f, 0.0f};
        timer = 0.0f;
    }
}

void TrailEmitter::Render() {
    RenderParticleBatch(this, &texture, Vector4{1.0f, 1.0f, 1.0f, 1.0f}, Vector4{1.0f, 1.0f, 1.0f, 0.0f});
}
