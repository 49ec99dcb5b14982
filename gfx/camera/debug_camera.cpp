/*
 * Flies a camera from the keyboard. Each update changes the yaw, pitch and eye held here, derives
 * a view direction from the two angles, and snaps the inherited position, target and up to the
 * result, so no gliding takes place. The eye held here is the master copy: a position set from
 * outside lasts only until the next update.
 */
#include "gfx/camera/debug_camera.h"

#include <cmath>

#include "core/debug/debug_states.h"
#include "core/input/keyboard.h"
#include "core/screens/screen_stack.h"

DebugCamera g_DebugCamera;

namespace {

// DirectInput key codes.
constexpr int kKeyLeftControl = 29;
constexpr int kKeyRightControl = 157;
constexpr int kKeyUp = 200;
constexpr int kKeyDown = 208;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyHome = 199;
constexpr int kKeyEnd = 207;

// 72 degrees. Stopping short of straight up or down keeps the view direction from becoming
// parallel to the z up vector.
constexpr float kPitchLimit = 0.4f * 3.14159265f;

void AddScaled(Vector3* v, const Vector3& d, float s) {
    v->x += d.x * s;
    v->y += d.y * s;
    v->z += d.z * s;
}

}  // namespace

DebugCamera::DebugCamera() : m_yaw(0.0f), m_pitch(0.0f), m_eye{0.0f, 0.0f, 60.0f} {}

// Yaw 0 and pitch 0 give (0, 1, 0); a yaw of pi / 2 gives (-1, 0, 0).
Vector3* DebugCamera::GetViewDirection(Vector3* out) const {
    out->x = std::sin(-m_yaw) * std::cos(m_pitch);
    out->y = std::cos(-m_yaw) * std::cos(m_pitch);
    out->z = std::sin(-m_pitch);
    return out;
}

void DebugCamera::Update(float) {
    const float t = g_LastFrameTime;
    // The fast state scales the movement of the eye but not the turning: a 0.02 second frame
    // slides 0.26 units, or 1.04 with it on.
    const float m = DebugStateValue(DebugState::Fast).load(std::memory_order_relaxed) ? t * 4.0f : t;
    const bool control = InputIsKeyDown(kKeyLeftControl) || InputIsKeyDown(kKeyRightControl);

    // The true up and the right vector of the camera as the last update left it.
    Vector3 trueUp, right;
    GetTrueUp(&trueUp);
    GetRight(&right);

    if (control) {
        if (InputIsKeyDown(kKeyUp)) AddScaled(&m_eye, trueUp, 13.0f * m);
        if (InputIsKeyDown(kKeyDown)) AddScaled(&m_eye, trueUp, -13.0f * m);
    } else {
        if (InputIsKeyDown(kKeyUp)) m_pitch -= 2.0f * t;
        if (InputIsKeyDown(kKeyDown)) m_pitch += 2.0f * t;
    }
    if (m_pitch > kPitchLimit) m_pitch = kPitchLimit;
    if (m_pitch < -kPitchLimit) m_pitch = -kPitchLimit;

    if (control) {
        if (InputIsKeyDown(kKeyLeft)) AddScaled(&m_eye, right, 13.0f * m);
        if (InputIsKeyDown(kKeyRight)) AddScaled(&m_eye, right, -13.0f * m);
    } else {
        if (InputIsKeyDown(kKeyLeft)) m_yaw -= 2.5f * t;
        if (InputIsKeyDown(kKeyRight)) m_yaw += 2.5f * t;
    }

    Vector3 view;
    GetViewDirection(&view);
    if (InputIsKeyDown(kKeyHome)) AddScaled(&m_eye, view, 20.0f * m);
    if (InputIsKeyDown(kKeyEnd)) AddScaled(&m_eye, view, -20.0f * m);

    SetPosition(m_eye, true);
    SetTarget({m_eye.x + view.x, m_eye.y + view.y, m_eye.z + view.z}, true);
    SetUp({0.0f, 0.0f, 1.0f}, true);
}

// The override is refused so that the call is not handed on to the debug camera again.
void DebugCamera::Apply() { MakeCurrent(nullptr, false); }
