/*
 * Flies a ball along a simulated path and drops flames behind it. Each Update steps the position,
 * tests the stretch just covered against the terrain, turns and slows the ball on a hit, then ages
 * the flames before adding a new one. Once the flight time runs out emission stops, while flames
 * already out go on ageing.
 */
#include <algorithm>

#include "core/math/vector.h"
#include "physics/hit_record.h"
#include "scene/particles/emitters.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_step.h"
#include "core/math/reflect.h"
#include "scene/particles/particle_world.h"

namespace {
const char* const kFlameTexture = "data\\particles\\flame.png";
// Puffs come more than 0.03 s apart and are born with 0.6 s, so 0.6 / 0.03 = 20 fit into one
// flame's life. A longer life or shorter interval needs a larger ring.
constexpr int kRing = 20;
constexpr float kFlameLife = 0.6f;
constexpr float kFlightTime = 3.0f;
constexpr float kLaunchSpeed = 10.0f;
constexpr float kEmitInterval = 0.03f;
constexpr float kBounceKeeps = 0.5f;
}  // namespace

bool BouncingFireEmitter::Init(const EmitterParams* params) {
    ringIndex = 0;
    timer = 0.0f;
    if (!ClaimRing(kRing)) return false;
    LoadParticleTexture(texture, kFlameTexture);
    particleLife = kFlameLife;
    position = params->position;
    velocity = Vector3{params->velocity.x * kLaunchSpeed, params->velocity.y * kLaunchSpeed,
                       params->velocity.z * kLaunchSpeed};
    life = kFlightTime;
    return true;
}

void BouncingFireEmitter::Release() {
    texture.Release();
    ReleaseRing();
}

void BouncingFireEmitter::Update(float dt) {
    life = std::max(life - dt, 0.0f);
    const Vector3 previous = position;
    ParticleStep(dt, position, velocity, 1.0f, 0.0f);
    Vector3 moved;
    Vector3Subtract(previous, &moved, position);
    HitRecord hit;
    if (Vector3Length(moved) > 0.00001f && manager &&
        IntersectWorldTerrain(manager->world, LineSegment{previous, position}, &hit)) {
        Vector3Reflect(&velocity, velocity, hit.normal);
        velocity = Vector3{velocity.x * kBounceKeeps, velocity.y * kBounceKeeps, velocity.z * kBounceKeeps};
    }
    AgeFlames(dt, 1.0f, 0.5f, 0.5f, -0.1f, 0.0f);
    timer += dt;
    if (timer > kEmitInterval && life > 0.0f) {
        EmitPuff(0.1f, particleLife);
        // The excess is dropped, so an update adds at most one puff: a 0.1 s step gives one, not
        // three.
        timer = 0.0f;
    }
}

void BouncingFireEmitter::Render() {
    RenderParticleBatch(this, &texture, Vector4{1.0f, 0.5f, 0.0f, 1.0f}, Vector4{0.75f, 0.0f, 0.0f, 0.0f});
}
