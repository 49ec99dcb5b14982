#pragma once
// What the device code of more than one back end shares
// (gfx/device_common.cpp). Only the back ends include this header.
#include "platform/renderer.h"

// IsResolutionSelectable for a back end that can change the display mode
// while running: one of the four sizes, unless it failed to apply.
bool ResolutionSelectableUnlessFailed(int index);
