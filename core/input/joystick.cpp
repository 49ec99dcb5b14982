// The joystick members of ControlBindings: one game controller with
// absolute axes in -1024..1024, polled once per frame.
#include <cstdlib>

#include "core/input/control_bindings.h"
#include "core/math/truncate.h"
#include "core/sys/app_state.h"
#include "platform/renderer.h"
#include "platform/input.h"

namespace {

PlatformInputDevice* g_joystick = nullptr;

constexpr int kDeadZone = 200;

bool DirectionActive(const PlatformJoystickState& s, int action, int halfWidth, int halfHeight) {
    switch (action) {
    case 21: return s.lY < -halfHeight;
    case 22: return s.lY > halfHeight;
    case 23: return s.lX < -halfWidth;
    case 24: return s.lX > halfWidth;
    default: return false;
    }
}

// The axis as a fraction of the range the device was opened with, times
// the sensitivity.
int32_t ScaleLookAxis(int32_t value, float sensitivity) {
    return TruncateToInt(static_cast<float>(value) / static_cast<float>(kJoystickAxisMax) * sensitivity);
}

}  // namespace

void ControlBindings::InitJoystick() {
    ReleaseJoystick();
    g_joystick = PlatformOpenJoystick(g_MainWindow);
    if (g_joystick == nullptr) return;
    joystickPresent = true;
    SetJoystickDefaults();
}

void ControlBindings::PollJoystick(float dt) {
    if (g_joystick == nullptr) return;
    joystickPrevious = joystickCurrent;
    joystickCurrent = PlatformJoystickState();

    const PlatformInputResult poll = PlatformPollInputDevice(g_joystick);
    if (poll == PlatformInputResult::Ok) {
        PlatformReadJoystick(g_joystick, &joystickCurrent);
    } else if (poll != PlatformInputResult::AccessDenied) {
        PlatformAcquireInputDevice(g_joystick);
        PlatformReadJoystick(g_joystick, &joystickCurrent);
    }

    const Setup* setup = GfxGetSetup();
    joystickHalfWidth = setup != nullptr ? setup->width / 2 : 0;
    joystickHalfHeight = setup != nullptr ? setup->height / 2 : 0;

    ApplyJoystickDeadZone();
    joystickCurrent.lRx = ScaleLookAxis(joystickCurrent.lRx, xSensitivity);
    joystickCurrent.lRy = ScaleLookAxis(joystickCurrent.lRy, ySensitivity);
}

void ControlBindings::ReleaseJoystick() {
    if (g_joystick == nullptr) return;
    PlatformUnacquireInputDevice(g_joystick);
    PlatformCloseInputDevice(g_joystick);
    g_joystick = nullptr;
}

void ControlBindings::ApplyJoystickDeadZone() {
    for (int32_t* axis : {&joystickCurrent.lX, &joystickCurrent.lY, &joystickCurrent.lRx,
                          &joystickCurrent.lRy}) {
        if (std::abs(static_cast<long long>(*axis)) < kDeadZone) *axis = 0;
    }
}

bool ControlBindings::IsJoystickDirectionActive(int action) const {
    return DirectionActive(joystickCurrent, action, joystickHalfWidth, joystickHalfHeight);
}

bool ControlBindings::WasJoystickDirectionActive(int action) const {
    return DirectionActive(joystickPrevious, action, joystickHalfWidth, joystickHalfHeight);
}

bool ControlBindings::IsLookDirectionActive(int pseudoAction) const {
    const PlatformJoystickState& s = joystickCurrent;
    switch (pseudoAction) {
    case 31: return s.lRx < -joystickHalfWidth;
    case 32: return s.lRx > joystickHalfWidth;
    case 33: return invertY ? s.lRy < -joystickHalfHeight : s.lRy > joystickHalfHeight;
    case 34: return invertY ? s.lRy > joystickHalfHeight : s.lRy < -joystickHalfHeight;
    default: return false;
    }
}
