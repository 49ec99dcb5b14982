#pragma once
// Inertia tensors of bodies built from the vertices of their collision
// geometry.
#include <cstddef>

#include "core/math/types.h"

// Adds the tensor of mass spread evenly over the points, about centre, to
// *tensor (which the caller starts at zero or at an earlier tensor).
void AddPointCloudInertia(Matrix3* tensor, const Vector3* points, std::size_t count, const Vector3& centre,
                          float mass);

// The inverse of an inertia tensor. A tensor that is singular or nearly so
// (no mass, a single point, points on one line) has no usable inverse: its
// directions without inertia get no angular response instead of infinite
// spin, and the result is always finite.
Matrix3* InvertInertiaTensor(Matrix3* out, const Matrix3& tensor);

// The inverse tensor in world space for the orientation r (body to world):
// r x bodyInverse x transpose(r).
Matrix3* WorldInverseInertia(Matrix3* out, const Matrix3& r, const Matrix3& bodyInverse);

// True when every element is a finite number.
bool Matrix3IsFinite(const Matrix3& m);
