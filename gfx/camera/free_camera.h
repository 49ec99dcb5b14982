#pragma once
// The level editor's orbit-and-pan camera: the wheel zooms, Alt and the left
// button orbit (about a picked point when there is one), Control and the
// left button pan; Left Shift speeds everything up tenfold.
#include "gfx/camera/smooth_camera.h"

class FreeCamera : public SmoothCamera {
public:
    // Position (0, 0, 90), target (0, 0, 0), up (0, 0, 1), snapped.
    FreeCamera();
    ~FreeCamera() override;

    // Once per frame: reads the mouse and keyboard, moves the camera, then
    // glides it (moveGoals false, moveCurrents true). pickedPoint: the world
    // point under the cursor, when the screen found one.
    void HandleInput(float dt, const Vector3* pickedPoint);
    void SnapTarget(const Vector3& target) { SetTarget(target, true); }
    void SnapPosition(const Vector3& position) { SetPosition(position, true); }
    // Left Control or Left Alt held.
    bool IsModifierDown() const;

private:
    float m_mouseX = 0.0f;
    float m_mouseY = 0.0f;
    float m_lastMouseX = 0.0f;
    float m_lastMouseY = 0.0f;
    bool m_panning = false;
    bool m_orbiting = false;
};
