/*
 * Holds two smooth cameras and passes the per-frame calls to the one that counts. The two flags
 * are independent, so activating camera 1 hides camera 0 without clearing its flag, and
 * deactivating camera 1 brings camera 0 back. Both cameras live as long as the pair.
 */
#include "gfx/camera/camera_pair.h"

#include "core/debug/debug_states.h"
#include "gfx/camera/debug_camera.h"

CameraPair::CameraPair() : m_active{true, false} {
    m_cameras[0] = std::make_unique<SmoothCamera>();
    m_cameras[1] = std::make_unique<SmoothCamera>();
}

CameraPair::~CameraPair() = default;

SmoothCamera* CameraPair::GetActiveCamera() const {
    for (int i = 1; i >= 0; --i) {
        if (m_active[i]) return m_cameras[i].get();
    }
    return nullptr;
}

// While the debug state is on, neither camera of the pair is stepped, so their glides resume from
// where they stopped.
void CameraPair::Update(float dt, bool moveGoals, bool moveCurrents) {
    if (DebugStateValue(DebugState::DebugCam).load(std::memory_order_relaxed)) {
        g_DebugCamera.Update(dt);
        return;
    }
    if (SmoothCamera* camera = GetActiveCamera()) camera->Update(dt, moveGoals, moveCurrents);
}

void CameraPair::MakeCurrent(const Matrix4* preMultiply) {
    if (SmoothCamera* camera = GetActiveCamera()) camera->MakeCurrent(preMultiply, true);
}

void CameraPair::Activate(int index) {
    if (index == 0 || index == 1) m_active[index] = true;
}

void CameraPair::Deactivate(int index) {
    if (index == 0 || index == 1) m_active[index] = false;
}

SmoothCamera* CameraPair::GetCamera(int index) const {
    return (index == 0 || index == 1) ? m_cameras[index].get() : nullptr;
}

bool CameraPair::IsActive(int index) const { return (index == 0 || index == 1) && m_active[index]; }
