#include "core/debug/debug_console_view.h"

#include "core/debug/debug_pane.h"
#include "gfx/draw2d.h"
#include "gfx/renderer.h"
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

}  // namespace

struct DebugConsoleView::Resources {
    Texture background;
    Texture dot;
    TextLog log{5.0f, 0.0f, 999.0f, 220.0f, DebugPane::kLogLines, kTextSize, kConsoleFace, false, 0.5f};
};

DebugConsoleView::DebugConsoleView() : m_resources(std::make_unique<Resources>()) {
    // Missing images only leave their sprites undrawn.
    m_resources->background.LoadImage("data\\debug\\paneBG.png");
    m_resources->dot.LoadImage("data\\debug\\paneDot.png");
}

DebugConsoleView::~DebugConsoleView() = default;

void DebugConsoleView::AddLine(const DebugLogLine& line) {
    TextLabel label;
    // A colour pushed before any text applies from the start.
    if (line.hasColour) label.PushColour(line.colour);
    label = line.text;
    m_resources->log.AddLine(label);
}

void DebugConsoleView::SetScroll(float scroll) { m_resources->log.SetScroll(scroll); }

void DebugConsoleView::DrawOverlay(const std::string& inputLine, float scroll) {
    GfxUnbindShaderProgram();
    if (IsLoaded(m_resources->background)) DrawSprite(0.0f, 0.0f, m_resources->background, 0.5f);
    m_resources->log.Draw();
    SetFullScreenOrtho2D();
    DrawText(inputLine, 35.0f, 235.0f, kInputLineColour, kTextSize, kConsoleFace);
    if (IsLoaded(m_resources->dot)) DrawSprite(999.0f, scroll * 205.0f + 5.0f, m_resources->dot, 0.6f);
}

void DebugConsoleView::DrawHookLines(const std::vector<std::string>& lines) {
    float y = kHookTop;
    for (const std::string& line : lines) {
        DrawText(line, kHookX, y, kHookColour, kTextSize, kConsoleFace);
        y += kHookLineStep;
    }
}

int DebugConsoleView::GetLogLineCount() const { return m_resources->log.GetLineCount(); }

std::string DebugConsoleView::GetLogLineText(int index) const {
    return m_resources->log.GetLine(index).GetText();
}
