#pragma once
// The developer's fly-through camera, flown with the arrow keys, Home and
// End (Control to slide instead of turning), used in place of the screens'
// cameras while the "debugcam" state is on.
#include "gfx/camera/smooth_camera.h"

class DebugCamera : public SmoothCamera {
public:
    DebugCamera();

    using SmoothCamera::Update;
    // The argument is not used: the step time is the last frame's.
    void Update(float dt);
    // Its view becomes the renderer's, and it the current camera.
    void Apply();
    // z is up: a positive pitch looks down.
    Vector3* GetViewDirection(Vector3* out) const;

    float GetYaw() const { return m_yaw; }
    float GetPitch() const { return m_pitch; }
    const Vector3& GetEye() const { return m_eye; }

private:
    float m_yaw;
    float m_pitch;
    Vector3 m_eye;
};

extern DebugCamera g_DebugCamera;
