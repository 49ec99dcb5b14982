#pragma once
// The camera basis the particle manager computes once per update: the view
// direction, the side and the up vector, all unit length. Billboards are
// built from it, and the game camera, soldiers and the HUD read it too.
#include "core/math/types.h"

extern Vector3 g_ViewForward;
extern Vector3 g_ViewSide;
extern Vector3 g_ViewUp;

Vector3* GetViewForward();
Vector3* GetViewSide();
Vector3* GetViewUp();

// From the current camera: F = target - position, S = z x F, U = F x S,
// each normalised. Without a camera, or with the camera's target on its
// position, the basis keeps its last value. A camera looking straight up
// or down takes its side from its own up vector instead of z (z x F is
// zero then).
void UpdateViewBasis();
