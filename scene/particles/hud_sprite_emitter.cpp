/*
 * Moves a single spinning sprite across the screen with the same step that world particles use.
 * Init claims one record and puts it into live by hand, Update moves it until its life runs out,
 * and Render takes x and z as the screen position. The manager leaves this kind out of its world
 * pass and draws it with the overlay.
 */
#include <algorithm>

#include "gfx/draw2d.h"
#include "scene/particles/emitters.h"
#include "scene/particles/particle_quads.h"
#include "scene/particles/particle_step.h"

namespace {
constexpr float kScreenSpeed = 300.0f;  // pixels per second
}

bool HudSpriteEmitter::Init(const EmitterParams* params) {
    if (!ClaimRing(1)) return false;
    particleLife = params->life;
    life = params->life;
    gravity = params->gravity;
    drag = params->drag;
    LoadParticleTexture(texture, params->image.c_str());
    RotatingParticle* p = AsRotating(ring[0]);
    p->life = particleLife;
    // Screen y rides in z, where gravity acts.
    p->position = Vector3{params->position.x, params->position.y, params->position.y};
    const Vector3 d = SafeNormalised(Vector3{params->normal.x, params->normal.y, params->normal.y});
    p->velocity = Vector3{d.x * kScreenSpeed, d.y * kScreenSpeed, d.z * kScreenSpeed};
    p->rotation = params->rotation;
    live.push_back(p);
    return true;
}

void HudSpriteEmitter::Release() { ReleaseRing(); }

void HudSpriteEmitter::Update(float dt) {
    for (size_t i = 0; i < live.size();) {
        RotatingParticle* p = AsRotating(live[i]);
        p->life -= dt;
        if (p->life < 0.0f) {
            p->life = 0.0f;
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Spins faster as it ages.
        const float step = ((particleLife - p->life) * 5.0f + 1.0f) * dt;
        // The sign of the rotation picks the direction and survives the step. Two seconds in, the
        // rate is 2 * 5 + 1 = 11 radians a second.
        p->rotation = p->rotation < 0.0f ? p->rotation - step : p->rotation + step;
        ParticleStep(dt, p->position, p->velocity, gravity, -drag);
        ++i;
    }
}

void HudSpriteEmitter::Render() {
    for (Particle* record : live) {
        const RotatingParticle* p = AsRotating(record);
        DrawSpriteRotated(p->position.x, p->position.z, p->rotation, 1.0f, texture, std::min(p->life, 1.0f));
    }
}
