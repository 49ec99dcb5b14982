/*
 * Turns mouse and keyboard state into snapped changes of position and target. HandleInput works in
 * a fixed order: it chooses a working target, then zooms, orbits and pans, and ends with the
 * inherited Update. Orbit and pan share the last mouse position, and each records it in the frame
 * its own flag goes on, so that frame contributes no movement.
 */
#include "gfx/camera/free_camera.h"

#include <cmath>

#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/math/vector_ops.h"

namespace {

// DirectInput key codes.
constexpr int kKeyLeftControl = 29;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyLeftAlt = 56;

// 0.1 degree per pixel (with pi taken as 3.14).
constexpr float kOrbitRadiansPerPixel = 0.0017444445f;
constexpr float kPanUnitsPerPixel = 0.03f;
constexpr float kZoomFactor = 0.00003f;

Vector3 Rotate(const Matrix3& r, const Vector3& v) {
    Vector3 out;
    Matrix3TransformVector(&out, r, v);
    return out;
}

}  // namespace

FreeCamera::FreeCamera() {
    SetPosition({0.0f, 0.0f, 90.0f}, true);
    SetTarget({0.0f, 0.0f, 0.0f}, true);
    SetUp({0.0f, 0.0f, 1.0f}, true);
}

FreeCamera::~FreeCamera() = default;

bool FreeCamera::IsModifierDown() const {
    return InputIsKeyDown(kKeyLeftControl) || InputIsKeyDown(kKeyLeftAlt);
}

void FreeCamera::HandleInput(float dt, const Vector3* pickedPoint) {
    int mouseX = 0, mouseY = 0, wheel = 0;
    InputGetMouseState(&mouseX, &mouseY, &wheel);
    m_mouseX = static_cast<float>(mouseX);
    m_mouseY = static_cast<float>(mouseY);

    const float factor = InputIsKeyDown(kKeyLeftShift) ? 10.0f : 1.0f;
    const bool alt = InputIsKeyDown(kKeyLeftAlt);
    const bool control = InputIsKeyDown(kKeyLeftControl);
    const bool leftButton = InputIsLeftButtonDown();

    // The working target: the picked point while Alt is held, else a point
    // 100 units ahead (not stored).
    Vector3 workTarget;
    // Copies rather than pointers, because the setters below change the values that the getters
    // point at.
    Vector3 workPosition = *GetPosition();
    const Vector3 up = *GetUp();
    if (pickedPoint && alt) {
        SetTarget(*pickedPoint, true);
        workTarget = *pickedPoint;
    } else {
        workTarget = Add(workPosition, Mul(UnitOrSelf(Sub(*GetTarget(), workPosition)), 100.0f));
    }

    // Zoom.
    const int wheelDelta = InputGetWheelDelta();
    if (wheelDelta != 0) {
        const float w = static_cast<float>(wheelDelta);
        // w times its absolute value grows with the square of the wheel movement but keeps its
        // sign: a delta of 120 moves 120 * 120 * 0.00003 = 0.432 units, or 4.32 with Left Shift.
        // Position and target take the same step, so the distance between them stays the same.
        const Vector3 step = Mul(UnitOrSelf(Sub(workTarget, workPosition)), w * std::fabs(w) * factor * kZoomFactor);
        workPosition = Add(workPosition, step);
        SetPosition(workPosition, true);
        workTarget = Add(workTarget, step);
        SetTarget(workTarget, true);
    }

    // Orbit.
    if (alt) {
        if (!leftButton) {
            m_orbiting = false;
        } else if (!m_orbiting) {
            m_orbiting = true;
            m_lastMouseX = m_mouseX;
            m_lastMouseY = m_mouseY;
        }
        if (m_orbiting) {
            Vector3 d = Sub(workTarget, workPosition);
            if (m_mouseY != m_lastMouseY) {
                Matrix3 r;
                // Tilts about the axis across the view. A refused tilt is dropped rather than
                // saved up, since the last mouse position still advances below.
                Matrix3FromAxisAngle(&r, Cross(up, d), (m_mouseY - m_lastMouseY) * kOrbitRadiansPerPixel);
                // Only while the camera's true up stays above the horizontal.
                const Vector3 side = UnitOrSelf(Cross(up, d));
                const Vector3 trueUp = UnitOrSelf(Cross(d, side));
                if (Rotate(r, trueUp).z > 0.0f) {
                    // With a picked point the camera swings round it; without one the camera stays
                    // put and the target swings round the camera.
                    if (pickedPoint) {
                        SetPosition(Add(workTarget, Rotate(r, Mul(d, -1.0f))), true);
                    } else {
                        SetTarget(Add(workPosition, Rotate(r, d)), true);
                    }
                }
            }
            // Read again because the tilt may have moved either one, and the turn has to start
            // from there.
            const Vector3 target = *GetTarget();
            const Vector3 position = *GetPosition();
            d = Sub(target, position);
            if (m_mouseX != m_lastMouseX) {
                Matrix3 r;
                // Turning about the world z axis leaves the height difference between position and
                // target unchanged, so the tilt is kept.
                Matrix3FromAxisAngle(&r, {0.0f, 0.0f, 1.0f}, (m_mouseX - m_lastMouseX) * kOrbitRadiansPerPixel);
                if (pickedPoint) {
                    SetPosition(Add(target, Rotate(r, Mul(d, -1.0f))), true);
                } else {
                    SetTarget(Add(position, Rotate(r, d)), true);
                }
            }
            m_lastMouseX = m_mouseX;
            m_lastMouseY = m_mouseY;
        }
    }

    // Pan.
    if (leftButton && control) {
        if (!m_panning) {
            m_panning = true;
            m_lastMouseX = m_mouseX;
            m_lastMouseY = m_mouseY;
            // The first frame of a pan only records the mouse, but the camera still needs its step
            // before the early return.
            Update(dt, false, true);
            return;
        }
        // side runs across the view, and lift is the direction of the part of up perpendicular to
        // it. Target and position shift by the same offsets, so the view direction holds. A mouse
        // move of 20 pixels shifts them 20 * 0.03 = 0.6 units, or 6 with Left Shift. After an
        // orbit in the same frame the mouse difference is already used up and the pan adds
        // nothing.
        const Vector3 d = Sub(workTarget, workPosition);
        const Vector3 side = UnitOrSelf(Cross(up, d));
        const Vector3 lift = UnitOrSelf(Cross(d, side));
        float amount = std::fabs(m_mouseY - m_lastMouseY) * factor * kPanUnitsPerPixel;
        if (m_mouseY < m_lastMouseY) amount = -amount;
        SetTarget(Add(*GetTarget(), Mul(lift, amount)), true);
        SetPosition(Add(*GetPosition(), Mul(lift, amount)), true);
        amount = std::fabs(m_mouseX - m_lastMouseX) * factor * kPanUnitsPerPixel;
        if (m_mouseX > m_lastMouseX) amount = -amount;
        SetTarget(Add(*GetTarget(), Mul(side, amount)), true);
        SetPosition(Add(*GetPosition(), Mul(side, amount)), true);
        m_lastMouseX = m_mouseX;
        m_lastMouseY = m_mouseY;
    } else {
        m_panning = false;
    }

    Update(dt, false, true);
}
