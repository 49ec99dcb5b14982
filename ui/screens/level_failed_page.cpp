/*
 * Builds a menu of fixed widgets plus a separate wrapped label for the reason, and draws the two
 * together. Build lays everything out from the current display size, once from the constructor and
 * again on each display change. Update only polls the menu and two keys, while Render draws the
 * menu first and then walks the label's lines itself.
 */
#include "ui/screens/level_failed_page.h"

#include <cstdint>
#include <utility>

#include "core/input/keyboard.h"
#include "core/math/color.h"
#include "platform/renderer.h"
#include "gfx/shared_ui.h"
#include "gfx/text_label.h"
#include "ui/menu/menu.h"
#include "ui/widgets/widget.h"

namespace {

constexpr int kKeyEscape = 1;
constexpr int kKeyEnter = 28;
constexpr int kIdHeading = 100, kIdCaption = 2, kIdLevel = 3;
constexpr float kTextSize = 20.0f, kReasonSize = 18.0f;

uint32_t ReasonColour() { return ColorBytesToPacked(0xFF, 0xB0, 0x90, 0xFF); }

// Without a setup the layout assumes 1024 by 768, so Build still gets usable sizes.
float DisplayWidth() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->width) : 1024.0f;
}
float DisplayHeight() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->height) : 768.0f;
}

}  // namespace

LevelFailedPage::LevelFailedPage(std::string level, std::string reason)
    : level(std::move(level)), reason(std::move(reason)), menu(std::make_unique<Menu>()),
      reasonLabel(std::make_unique<TextLabel>()) {
    // Build reads the members; in this body the names level and reason mean the parameters,
    // already moved from.
    Build();
    menu->StartOpen();
}

// Defined here because unique_ptr needs the full Menu and TextLabel types, which the header only
// declares.
LevelFailedPage::~LevelFailedPage() = default;

void LevelFailedPage::Build() {
    const float w = DisplayWidth(), h = DisplayHeight();
    // Build runs again on a resize, so the old widgets must go first or they would be doubled.
    menu->Clear();
    menu->AddHeading(0, kIdHeading, "Level Not Loaded", 0.0f, 0.0f, 0.0f, 48.0f, false);
    menu->AddPlainText(0, kIdCaption, "This level could not be loaded:", w * 0.15f, h * 0.34f, w * 0.7f, kTextSize,
                       false);
    menu->AddPlainText(0, kIdLevel, level, w * 0.15f, h * 0.40f, w * 0.7f, kTextSize, false);
    menu->AddButton(false, 0, kIdBack, "Back to campaign", w * 0.36f, h * 0.66f, 280.0f, 36.0f, false);
    // The reason can be long (a path, a line number and the reader's
    // message): the label breaks it into lines within the middle of the
    // screen.
    TextLabel& label = *reasonLabel;
    label.Clear();
    label.SetSize(kReasonSize);
    label.SetFont(kWidgetFace);
    label.SetWrapWidth(static_cast<int>(w * 0.7f));
    label.SetPosition(w * 0.15f, h * 0.46f);
    label.SetText(reason);
}

bool LevelFailedPage::Update(float dt) {
    const int id = menu->Update(dt);
    return id == kIdBack || InputIsKeyPressed(kKeyEscape) || InputIsKeyPressed(kKeyEnter);
}

void LevelFailedPage::Render() {
    menu->Render();
    // Line by line, each centred like the texts above it.
    TextLabel& label = *reasonLabel;
    const float middle = DisplayWidth() * 0.5f;
    float y = label.GetY();
    std::string line;
    float width = 0.0f;
    int start = 0, used = 0;
    for (bool more = true; more && start < static_cast<int>(reason.size()); start += used) {
        more = label.NextLine(start, &used, &line, &width, false);
        // A line that consumes nothing would leave start unchanged and loop forever.
        if (used <= 0) break;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // Measured again, as the trailing spaces just removed would push the line off centre.
        width = MeasureTextWidth(line, kReasonSize, kWidgetFace);
        DrawTextAt(line, middle - width * 0.5f, y, ReasonColour(), kReasonSize, kWidgetFace);
        y += label.GetLineHeight();
    }
}

void LevelFailedPage::OnDisplayChanged() { Build(); }
