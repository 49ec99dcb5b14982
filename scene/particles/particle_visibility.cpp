/*
 * Culls particle points against whichever frustum slot is current, so the camera's slot has to be
 * selected before a camera pass tests anything.
 */
#include "scene/particles/particle_visibility.h"

#include "scene/visibility_updater.h"

VisibilityUpdater* particleVisibility = nullptr;

namespace {
constexpr float kParticleRadius = 1.0f;
constexpr int kTestOutside = 1;
}  // namespace

bool ParticleCulled(const Vector3& position) {
    return particleVisibility && particleVisibility->TestSphere(Sphere{position, kParticleRadius}) == kTestOutside;
}

void UseCameraFrustumForParticles() {
    if (particleVisibility) particleVisibility->SetCurrentSlot(0);
}
