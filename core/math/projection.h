#pragma once
// Projection between world points and screen pixels, and the renderer's
// world matrix. The projection matrix is used exactly as the renderer
// interface returns it (its sixteen elements read row by row as a Matrix4),
// not transposed.
#include "core/math/types.h"

struct Viewport;

// Sets the renderer's world matrix to the identity.
void ResetWorldMatrix();

// out.x, out.y: the pixel position (y from the top); out.z = (h.z / h.w + 1)
// / 2 of the projected point h. False, out untouched, when |h.w| <
// MathEpsilon (a point in the camera's plane).
bool WorldToScreenWithMatrices(Vector3* out, const Matrix4& view, const Matrix4& projection,
                               const Viewport& viewport, const Vector3& world);
// The same with the renderer's current view, projection and viewport.
bool WorldToScreen(Vector3* out, const Vector3& world);

// The inverse for x and y; depth is h.z / h.w of the forward product (not
// the third output of WorldToScreen).
void ScreenToWorldWithMatrices(Vector3* out, const Matrix4& view, const Matrix4& projection,
                               const Viewport& viewport, float px, float py, float depth);
void ScreenToWorld(Vector3* out, float px, float py, float depth);
