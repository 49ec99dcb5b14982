#pragma once
// The two smooth cameras a screen holds; the highest-numbered active one is
// the one that counts.
#include <memory>

#include "gfx/camera/smooth_camera.h"

class CameraPair {
public:
    // Both cameras at their defaults; camera 0 active.
    CameraPair();
    ~CameraPair();
    CameraPair(const CameraPair&) = delete;
    CameraPair& operator=(const CameraPair&) = delete;

    // The debug camera's update instead while "debugcam" is on.
    void Update(float dt, bool moveGoals, bool moveCurrents);
    // Nothing when neither camera is active.
    void MakeCurrent(const Matrix4* preMultiply);
    void Activate(int index);
    void Deactivate(int index);

    SmoothCamera* GetCamera(int index) const;
    bool IsActive(int index) const;
    // The highest-numbered active camera, or null.
    SmoothCamera* GetActiveCamera() const;

private:
    std::unique_ptr<SmoothCamera> m_cameras[2];
    bool m_active[2];
};
