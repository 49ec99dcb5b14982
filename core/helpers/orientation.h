#pragma once
// Orientation and picking computations shared by the game code. Directions
// are in world space with z up.
#include "core/math/types.h"

// a.x * b.y - a.y * b.x
float Vector3CrossXY(const Vector3& a, const Vector3& b);

// A rotation (no translation) that turns the unit direction current toward
// the unit direction target by at most rate * dt radians, yaw and pitch
// limited separately.
Matrix4* Matrix4RotateToward(Matrix4* out, float rate, const Vector3& current, const Vector3& target, float dt);

// An orientation (no translation) whose local x axis points along direction:
// a yaw about z from the horizontal part, then a pitch.
Matrix4* Matrix4FromDirection(Matrix4* out, const Vector3& direction);
