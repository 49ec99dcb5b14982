#pragma once
// The arithmetic of a blast, shared by the explosion steps: how the damage
// and the push fall off with distance, and which way a body is thrown.
#include "core/math/types.h"

// The blast radius every caller uses, and the smaller radius the dropped
// items are tested against after the bodies have been handled.
constexpr float kBlastRadius = 4.0f;
constexpr float kItemBlastRadius = 0.25f;

// e^(-distance / radius) with e as the float 2.718282; there is no cut-off
// at the radius. A radius that is not positive leaves full strength at the
// centre and nothing elsewhere, instead of 0/0.
float BlastFalloff(float distance, float radius);

// The push of a blast centred at centre on a body at point: away from the
// centre (straight up when the body sits on it), always lifted by adding
// (0, 0, 1) before normalising, scaled by how deep the point lies inside the
// radius (0 outside).
Vector3 BlastPush(const Vector3& centre, float radius, const Vector3& point);
