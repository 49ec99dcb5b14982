#pragma once
// The named body parts a soldier comes apart into and the velocity each
// piece is thrown with. Every whole-body operation walks kBodyPartNames in
// this order; the vertical component before normalising is always 2, so
// every piece flies upward.
#include "core/math/types.h"

constexpr int kBodyPartCount = 11;
extern const char* const kBodyPartNames[kBodyPartCount];

// Every piece thrown at this speed by the scattering deaths.
constexpr float kScatterSpeed = 4.0f;

// Away from the body centre m, spread by the body radius (flame deaths).
Vector3 LaunchFromBody(const Vector3& node, const Vector3& centre, float radius, const Vector3& soldierVelocity);
// Away from the hit point, pushed on along the shot (bullet deaths).
Vector3 LaunchFromHit(const Vector3& node, const Vector3& hitPoint, const Vector3& shotDirection,
                      const Vector3& soldierVelocity);
// Away from the soldier's position (melee deaths).
Vector3 LaunchRadial(const Vector3& node, const Vector3& soldierPosition);
