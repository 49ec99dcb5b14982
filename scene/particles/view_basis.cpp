/*
 * Derives the shared view basis from the current camera and holds it for the billboard builders
 * and other readers. The starting values are those of a camera looking along +x.
 */
#include "scene/particles/view_basis.h"

#include <cmath>

#include "core/math/vector.h"
#include "gfx/camera/camera.h"

Vector3 g_ViewForward{1.0f, 0.0f, 0.0f};
Vector3 g_ViewSide{0.0f, 1.0f, 0.0f};
Vector3 g_ViewUp{0.0f, 0.0f, 1.0f};

Vector3* GetViewForward() { return &g_ViewForward; }
Vector3* GetViewSide() { return &g_ViewSide; }
Vector3* GetViewUp() { return &g_ViewUp; }

namespace {

bool Normalised(Vector3* v) {
    const float lengthSquared = Vector3Dot(*v, *v);
    if (!(lengthSquared > 1e-12f) || !std::isfinite(lengthSquared)) return false;
    const float k = 1.0f / std::sqrt(lengthSquared);
    *v = Vector3{v->x * k, v->y * k, v->z * k};
    return true;
}

}  // namespace

void UpdateViewBasis() {
    const Camera* camera = GetCurrentCamera();
    if (!camera) return;
    Vector3 f;
    Vector3Subtract(*camera->GetTarget(), &f, *camera->GetPosition());
    Vector3 s{-f.y, f.x, 0.0f};
    // The limit scales with the view distance, so only the angle to the vertical matters.
    if (!(Vector3Dot(s, s) > 1e-12f * Vector3Dot(f, f))) {
        Vector3Cross(&s, *camera->GetUp(), f);
        // When the camera's up vector is also parallel to the view, the last side is kept.
        if (!(Vector3Dot(s, s) > 1e-12f * Vector3Dot(f, f))) s = g_ViewSide;
    }
    Vector3 u;
    Vector3Cross(&u, f, s);
    // Works on locals, so a failure leaves the old basis whole rather than half replaced.
    if (!Normalised(&f) || !Normalised(&s) || !Normalised(&u)) return;
    g_ViewForward = f;
    g_ViewSide = s;
    g_ViewUp = u;
}
