#pragma once
// What the screen stack draws with, declared here and made by a drawing
// layer (core_draw/screen_drawing_text.h), which start-up hands in through
// SetScreenDrawing. Without one the stack never has a frame-rate label.
#include <memory>
#include <string>

// The frame-rate label: a text at a position.
class FpsLabel {
public:
    virtual ~FpsLabel() = default;
    virtual void SetPosition(float x, float y) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
    virtual float GetX() const = 0;
    virtual float GetY() const = 0;
};

using DeviceEvent = void (*)();

class ScreenDrawing {
public:
    virtual ~ScreenDrawing() = default;
    // Called only while the device is ready.
    virtual std::unique_ptr<FpsLabel> MakeFpsLabel() = 0;
    // Render-state preparation the draw pass does while the label exists.
    virtual void PrepareFpsLabelPass() = 0;
    // Calls onLost whenever the device is lost and onRestored whenever it
    // is back.
    virtual void WatchDevice(DeviceEvent onLost, DeviceEvent onRestored) = 0;
};

// Not owned; it must outlive the screen stack's use. Null: no drawing.
void SetScreenDrawing(ScreenDrawing* drawing);
