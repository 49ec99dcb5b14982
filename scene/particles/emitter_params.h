#pragma once
// What a caller tells ParticleManager::CreateEmitter: the kind, and one
// argument record of which each kind reads only some fields.
#include <cstdint>
#include <string>

#include "core/math/types.h"

enum EmitterKind : int32_t {
    kEmitterTrail = 0,
    kEmitterFlameStream = 1,
    kEmitterAttachedFire = 2,
    kEmitterRicochet = 3,
    kEmitterHudSprite = 4,
    kEmitterMuzzleFlash = 5,
    kEmitterExplosion = 6,
    kEmitterBouncingFire = 7,
};

constexpr int kEmitterKindCount = 8;

struct EmitterParams {
    Vector3 position{0.0f, 0.0f, 0.0f};  // HUD sprites: screen x and y
    Vector3 velocity{0.0f, 0.0f, 0.0f};  // incoming (ricochet) or launch direction (burning ball)
    Vector3 normal{0.0f, 0.0f, 0.0f};    // surface normal, or a HUD sprite's screen direction
    float gravity = 0.0f;                // HUD sprite
    float rotation = 0.0f;               // HUD sprite, radians
    float life = 0.0f;                   // HUD sprite, seconds
    float drag = 0.0f;                   // HUD sprite; applied negated as its drag scale
    int32_t variant = 0;                 // explosion: 0, 1, or 2 and above
    std::string image;                   // HUD sprite image file
};

// The HUD's request for a falling sprite (kind 4) is this same record: it
// fills position, normal (the direction), gravity, rotation, life, drag and
// image.
using HudSpriteRequest = EmitterParams;
