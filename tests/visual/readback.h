#pragma once
// Reading back what the linked back end drew: the current render target
// (the back buffer, or a render texture between its Begin and End), before
// the frame is presented. One implementation per back end.
#include "visual/frame.h"

// The back end's short name, as the test output shows it ("gl", "d3d9").
const char* ReadbackBackEndName();
// width x height pixels from the top-left corner of the current target;
// false (with a reason) when the back end cannot hand them out.
bool ReadRenderTarget(int width, int height, Frame* out, std::string* why);
