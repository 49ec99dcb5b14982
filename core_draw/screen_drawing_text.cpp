/*
 * Adapts a text label and the renderer's device callbacks to the interfaces the screen stack draws
 * through. The stack owns each label it asks for, while the one drawing object is shared and holds
 * no state of its own.
 */
#include "core_draw/screen_drawing_text.h"

#include "gfx/device_callbacks.h"
#include "platform/renderer.h"
#include "gfx/text_label.h"
#include "gfx/viewport.h"

namespace {

class FpsLabelText : public FpsLabel {
public:
    void SetPosition(float x, float y) override { m_label.SetPosition(x, y); }
    void SetText(const std::string& text) override { m_label.SetText(text); }
    std::string GetText() const override { return m_label.GetText(); }
    float GetX() const override { return m_label.GetX(); }
    float GetY() const override { return m_label.GetY(); }

private:
    TextLabel m_label;
};

class ScreenDrawingText : public ScreenDrawing {
public:
    std::unique_ptr<FpsLabel> MakeFpsLabel() override { return std::make_unique<FpsLabelText>(); }

    void PrepareFpsLabelPass() override {
        GfxUnbindShaderProgram();
        SetFullScreenOrtho2D();
    }

    void WatchDevice(DeviceEvent onLost, DeviceEvent onRestored) override {
        AddDeviceLostCallback(onLost);
        AddDeviceRestoredCallback(onRestored);
    }
};

}  // namespace

ScreenDrawing& GetScreenDrawingText() {
    // Built on the first call and the same object afterwards, so a pointer to it stays valid until
    // process exit.
    static ScreenDrawingText drawing;
    return drawing;
}
