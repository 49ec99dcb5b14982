#pragma once
// The frustum the particles are culled against: the visibility updater of
// the world whose manager updated last, or none (then nothing is culled).
#include "core/math/types.h"

class VisibilityUpdater;

extern VisibilityUpdater* particleVisibility;

// True when particleVisibility is set and a sphere of radius 1 around the
// point lies outside its current frustum.
bool ParticleCulled(const Vector3& position);
// Makes the camera's frustum (slot 0) the one the tests use.
void UseCameraFrustumForParticles();
