#pragma once
// Picking through the current camera.
#include "core/math/types.h"

// The world point 12000 units in front of the current camera through pixel
// (x, y) of the screen (the level editor's picking).
void ScreenToWorldFarPoint(Vector3* out, float x, float y);
