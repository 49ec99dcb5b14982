#pragma once
// The screen stack's frame-rate label: created once the device is ready,
// refreshed by every update pass with a positive frame time, deleted when
// the device is lost (and made again afterwards) and at shutdown. No pass
// draws it. What it is drawn with is handed in (core/screens/screen_drawing.h).
#include <string>

void UpdateFpsLabel(float dt);
bool FpsLabelExists();
void DeleteFpsLabel();
// Render-state preparation the draw pass does while the label exists.
void PrepareFpsLabelPass();
// Registers the stack's device-lost and device-restored callbacks; false
// (nothing registered) while there is no screen drawing.
bool RegisterScreenDeviceCallbacks();
// The four previous frame rates back to 0.
void ResetFpsHistory();

// The label's text ("" while there is no label) and position.
std::string GetFpsLabelText();
float GetFpsLabelX();
float GetFpsLabelY();
