#pragma once
// The one motion step of particles, emitters and smoke puffs: drag that
// grows with speed, gravity along -z (a negative scale lifts), then the move.
#include "core/math/types.h"

constexpr float kParticleGravity = 9.8f;
constexpr float kParticleDragFactor = 0.09f;

void ParticleStep(float dt, Vector3& position, Vector3& velocity, float gravityScale, float dragScale);

// A signed random value in [-1, 1], peaked at 0: the second of two
// RandomUnit draws minus the first.
float RandomSigned();
