/*
 * Leaves a trail of flame puffs: Init claims the ring and loads the texture, Update ages the puffs
 * and emits new ones while the emitter has life, and Render draws them fading to transparent.
 */
#include "scene/particles/emitters.h"
#include "scene/particles/particle_batch.h"

namespace {
const char* const kFlameTexture = "data\\particles\\flame.png";
constexpr int kRing = 40;
constexpr float kPuffLife = 1.5f;
// At most 1.5 / 0.05 = 30 puffs start within one puff life, fewer than the 40 records in the ring.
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
    AgeFlames(dt, 1.0f, 0.5f, 0.5f, lift, 0.0f);
    timer += dt;
    if (timer > kEmitInterval && life > 0.0f) {
        EmitPuff(0.1f, particleLife);
        // Time beyond the interval is dropped, so a long frame still emits a single puff.
        timer = 0.0f;
    }
}

void TrailEmitter::Render() {
    RenderParticleBatch(this, &texture, Vector4{1.0f, 1.0f, 1.0f, 1.0f}, Vector4{1.0f, 1.0f, 1.0f, 0.0f});
}
