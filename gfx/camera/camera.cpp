/*
 * Turns a camera's position, target and up vector into the renderer's view matrix, and derives
 * directions and angles from the same vectors. MakeCurrent sends the matrix to the device and
 * records the camera in a global, which the position lookup reads and the destructor clears.
 * Directions are worked out afresh on each call, from target minus position. The projection is
 * separate: SetPerspective sets it together with the viewport.
 */
#include "gfx/camera/camera.h"

#include <cmath>

#include "core/debug/debug_states.h"
#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "gfx/camera/debug_camera.h"
#include "gfx/device_callbacks.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"

Camera* g_CurrentCamera = nullptr;

namespace {

Vector3 Difference(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Normalises when the length is not zero (a zero vector stays zero).
Vector3* SafeNormalize(Vector3* v) {
    if (Vector3Length(*v) > 0.0f) Vector3Normalize(v);
    return v;
}

}  // namespace

Camera::~Camera() {
    // Clears the global only if it points here; otherwise it would dangle, or another camera would
    // lose its place.
    if (g_CurrentCamera == this) g_CurrentCamera = nullptr;
}

Camera* GetCurrentCamera() { return g_CurrentCamera; }

bool CurrentCameraPosition(Vector3* position) {
    const Camera* camera = GetCurrentCamera();
    // On failure `position` is left untouched.
    if (!camera || !camera->GetPosition()) return false;
    *position = *camera->GetPosition();
    return true;
}

void Camera::BuildViewMatrix(Matrix4* out) const {
    Matrix4LookAt(out, *GetPosition(), *GetTarget(), *GetUp(), false, false);
}

void Camera::MakeCurrent(const Matrix4* preMultiply, bool allowDebugOverride) {
    Matrix4 view;
    BuildViewMatrix(&view);
    // `view` is both input and output, so Matrix4Multiply has to cope with that overlap.
    if (preMultiply) Matrix4Multiply(&view, *preMultiply, view);
    GfxSetViewMatrix(&view);
    g_CurrentCamera = this;
    // Read directly: without a console the state keeps its initial value (off).
    if (allowDebugOverride && DebugStateValue(DebugState::DebugCam).load(std::memory_order_relaxed)) {
        // Runs last, so that what it applies comes after this camera's own matrix.
        g_DebugCamera.Apply();
    }
}

Vector3* Camera::GetLookDirection(Vector3* out) const {
    *out = Difference(*GetTarget(), *GetPosition());
    return SafeNormalize(out);
}

Vector3* Camera::GetRight(Vector3* out) const {
    const Vector3 direction = Difference(*GetTarget(), *GetPosition());
    // The order matters: swapping the operands would give left. A look direction parallel to up
    // gives a zero vector.
    Vector3Cross(out, direction, *GetUp());
    return SafeNormalize(out);
}

Vector3* Camera::GetTrueUp(Vector3* out) const {
    Vector3 right;
    GetRight(&right);
    const Vector3 direction = Difference(*GetTarget(), *GetPosition());
    Vector3Cross(out, right, direction);
    return SafeNormalize(out);
}

void Camera::GetAngles(float* yaw, float* pitch) const {
    ViewDirectionToAngles(Difference(*GetTarget(), *GetPosition()), yaw, pitch);
}

void ViewDirectionToAngles(const Vector3& direction, float* yaw, float* pitch) {
    Vector3 d = direction;
    SafeNormalize(&d);
    float z = d.z;
    // Rounding can leave z just past 1, where asin would return NaN.
    if (z > 1.0f) z = 1.0f;
    if (z < -1.0f) z = -1.0f;
    *yaw = std::atan2(d.y, d.x);
    *pitch = std::asin(z);
    // Negative angles move up a full turn: direction (0, -1, 0) gives yaw -1.571, stored as 4.712.
    if (*yaw < 0.0f) *yaw += kTwoPi;
    if (*pitch < 0.0f) *pitch += kTwoPi;
}

Matrix4* BuildPerspectiveMatrix(Matrix4* out, float fovY, float aspectFactor, float zNear, float zFar) {
    return Matrix4Perspective(out, fovY, aspectFactor, zNear, zFar);
}

void SetPerspective(int x, int y, int width, int height, float zNear, float zFar) {
    if (IsDeviceLost()) return;
    SetViewportRect(x, y, width, height);
    Matrix4 projection;
    // The angle is 45 degrees. The factor is height over width, so 1024 x 768 gives 0.75; the
    // casts prevent integer division from making it 0.
    BuildPerspectiveMatrix(&projection, 3.14159265f * 0.25f,
                           static_cast<float>(height) / static_cast<float>(width), zNear, zFar);
    GfxSetProjectionMatrix(&projection);
}
