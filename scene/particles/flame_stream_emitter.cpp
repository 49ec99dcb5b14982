/*
 * Keeps a stream of growing, spinning flames and one light that trails behind them. Callers add
 * flames one at a time; each Update ages them through the base class, and the count and mean
 * position gathered in that pass steer the light's brightness and place. The manager must be set
 * before Init, since the light is made in that manager's world.
 */
#include <algorithm>

#include "scene/particles/emitters.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_step.h"
#include "scene/particles/particle_world.h"
#include "scene/lighting_manager.h"

namespace {
const char* const kFlameTexture = "data\\particles\\flame.png";
// With flames lasting 1.5 seconds, 80 records carry about 53 flames a second before the ring comes
// round to one that is still live.
constexpr int kRing = 80;
constexpr float kFlameLife = 1.5f;
constexpr float kLightFadeOut = 0.3f;

LightingManager* OwnLighting(const ParticleManager* manager) {
    return manager ? GetWorldLighting(manager->world) : nullptr;
}
}  // namespace

bool FlameStreamEmitter::Init(const EmitterParams* params) {
    ringIndex = 0;
    if (!ClaimRing(kRing)) return false;
    LoadParticleTexture(texture, kFlameTexture);
    particleLife = kFlameLife;
    position = params->position;
    life = 1.0f;
    if (LightingManager* lighting = OwnLighting(manager))
        light = lighting->AddSteadyLight(position, Vector3{0.0f, 0.0f, 0.0f});
    return true;
}

void FlameStreamEmitter::EmitParticle(const Vector3& flameVelocity) {
    RotatingParticle* p = AsRotating(EmitFromRing());
    p->rotation = RandomSigned();
    p->size = 0.05f;
    p->life = particleLife;
    p->position = position;
    p->velocity = flameVelocity;
}

void FlameStreamEmitter::Release() {
    if (!ring.empty()) {
        texture.Release();
        ReleaseRing();
    }
    if (light) {
        if (LightingManager* lighting = OwnLighting(manager)) lighting->FadeOutLight(light, kLightFadeOut);
        light = nullptr;
    }
}

void FlameStreamEmitter::Update(float dt) {
    Vector3 sum{0.0f, 0.0f, 0.0f};
    int n = 0;
    AgeFlames(dt, 1.0f, 1.0f, 3.0f, 0.0f, 1.0f, &sum, &n);
    if (!light) return;
    // Closes a share of 2 dt of the gap to 0.1 per flame: 20 flames aim at 2.0, so from 0 a step
    // of 0.05 seconds gives 0.2. With no flames the light dims where it stands.
    intensity += (0.1f * static_cast<float>(n) - intensity) * dt * 2.0f;
    if (n > 0) {
        const float k = 1.0f / static_cast<float>(n);
        const Vector3 centre{sum.x * k, sum.y * k, sum.z * k};
        light->position.x += (centre.x - light->position.x) * dt * 3.0f;
        light->position.y += (centre.y - light->position.y) * dt * 3.0f;
        light->position.z += (centre.z - light->position.z) * dt * 3.0f;
    }
    light->colour = Vector3{2.0f * intensity, intensity, 0.6f * intensity};
}

void FlameStreamEmitter::Render() {
    RenderParticleBatch(this, &texture, Vector4{1.0f, 0.5f, 0.5f, 1.0f}, Vector4{1.0f, 0.5f, 0.15f, 0.0f});
}
