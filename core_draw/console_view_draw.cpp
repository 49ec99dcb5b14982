#include "core_draw/console_view_draw.h"

#include "core/debug/debug_pane.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/text_label.h"
#include "gfx/text_log.h"
#include "gfx/viewport.h"

namespace {

// The face of menus, HUD and rich text.
const char* const kConsoleFace = "MicroMieps";
constexpr float kTextSize = 16.0f;

// Opaque white and opaque grey 160 read the same in both byte orders.
constexpr uint32_t kInputLineColour = 0xFFFFFFFFu;
constexpr uint32_t kHookColour = 0xFFA0A0A0u;

// Where the shown hooks go: one line every 20 pixels from y 300.
constexpr float kHookX = 20.0f;
constexpr float kHookTop = 300.0f;
constexpr float kHookLineStep = 20.0f;

bool IsLoaded(const Texture& texture) { return texture.GetWidth() > 0 && texture.GetHeight() > 0; }

class ConsoleViewDraw : public DebugConsoleView {
public:
    ConsoleViewDraw() {
        // Missing images only leave their sprites undrawn.
        m_background.LoadImage("data\\debug\\paneBG.png");
        m_dot.LoadImage("data\\debug\\paneDot.png");
    }

    void AddLine(const DebugLogLine& line) override {
        TextLabel label;
        // A colour pushed before any text applies from the start.
        if (line.hasColour) label.PushColour(line.colour);
        label = line.text;
        m_log.AddLine(label);
    }

    void SetScroll(float scroll) override { m_log.SetScroll(scroll); }

    void DrawOverlay(const std::string& inputLine, float scroll) override {
        GfxUnbindShaderProgram();
        if (IsLoaded(m_background)) DrawSprite(0.0f, 0.0f, m_background, 0.5f);
        m_log.Draw();
        SetFullScreenOrtho2D();
        DrawText(inputLine, 35.0f, 235.0f, kInputLineColour, kTextSize, kConsoleFace);
        if (IsLoaded(m_dot)) DrawSprite(999.0f, scroll * 205.0f + 5.0f, m_dot, 0.6f);
    }

    void DrawHookLines(const std::vector<std::string>& lines) override {
        float y = kHookTop;
        for (const std::string& line : lines) {
            DrawText(line, kHookX, y, kHookColour, kTextSize, kConsoleFace);
            y += kHookLineStep;
        }
    }

    int GetLogLineCount() const override { return m_log.GetLineCount(); }

    std::string GetLogLineText(int index) const override { return m_log.GetLine(index).GetText(); }

private:
    Texture m_background;
    Texture m_dot;
    TextLog m_log{5.0f, 0.0f, 999.0f, 220.0f, DebugPane::kLogLines, kTextSize, kConsoleFace, false, 0.5f};
};

}  // namespace

std::unique_ptr<DebugConsoleView> MakeConsoleViewDraw() { return std::make_unique<ConsoleViewDraw>(); }
