/*
 * Keeps a text with the current and the averaged frame rate up to date through the drawing object
 * handed in. The update pass makes the label when it is absent and the device is ready, turns the
 * frame time into a rate and shifts that into a short history. Losing the device drops the label
 * but not the history. The drawing object must be set before the callbacks are registered.
 */
#include "core/screens/screen_fps.h"

#include <memory>
#include <string>

#include "core/math/truncate.h"
#include "core/screens/screen_drawing.h"
#include "platform/renderer.h"

namespace {

ScreenDrawing* g_Drawing = nullptr;
std::unique_ptr<FpsLabel> g_FpsLabel;
// Newest first.
float g_PreviousFps[4] = {0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

void SetScreenDrawing(ScreenDrawing* drawing) { g_Drawing = drawing; }

void UpdateFpsLabel(float dt) {
    if (!g_FpsLabel && g_Drawing && GfxIsDeviceReady()) g_FpsLabel = g_Drawing->MakeFpsLabel();
    // The negated comparison turns away NaN as well as zero and negative times, so the division
    // below is sound.
    if (!g_FpsLabel || !(dt > 0.0f)) return;
    const float fps = 1.0f / dt;
    // Empty history slots count as 0: a first rate of 60 gives an average of 12.
    const float average =
        (fps + g_PreviousFps[0] + g_PreviousFps[1] + g_PreviousFps[2] + g_PreviousFps[3]) * 0.2f;
    g_FpsLabel->SetPosition(5.0f, 5.0f);
    g_FpsLabel->SetText("FPS: " + std::to_string(TruncateToInt(fps)) + "\nFPS (last 5 avg): " +
                        std::to_string(TruncateToInt(average)));
    // Oldest slot first, so that each rate is copied before it is overwritten.
    g_PreviousFps[3] = g_PreviousFps[2];
    g_PreviousFps[2] = g_PreviousFps[1];
    g_PreviousFps[1] = g_PreviousFps[0];
    g_PreviousFps[0] = fps;
}

void ResetFpsHistory() {
    for (float& fps : g_PreviousFps) fps = 0.0f;
}

bool FpsLabelExists() { return g_FpsLabel != nullptr; }

void DeleteFpsLabel() { g_FpsLabel.reset(); }

void PrepareFpsLabelPass() {
    if (g_Drawing) g_Drawing->PrepareFpsLabelPass();
}

namespace {

// The label is made again by the next update pass once the device is back.
void OnDeviceLost() { DeleteFpsLabel(); }

void OnDeviceRestored() {}

}  // namespace

bool RegisterScreenDeviceCallbacks() {
    if (!g_Drawing) return false;
    g_Drawing->WatchDevice(OnDeviceLost, OnDeviceRestored);
    return true;
}

std::string GetFpsLabelText() { return g_FpsLabel ? g_FpsLabel->GetText() : std::string(); }

float GetFpsLabelX() { return g_FpsLabel ? g_FpsLabel->GetX() : 0.0f; }

float GetFpsLabelY() { return g_FpsLabel ? g_FpsLabel->GetY() : 0.0f; }
