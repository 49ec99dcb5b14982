// The options dialog's lifetime, page changes, frame and drawing.
#include "ui/options/options_menu.h"

#include "core/input/control_bindings.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/math/color.h"
#include "core/profiles/profile_controls.h"
#include "core/profiles/profiles.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "ui/menu/menu.h"
#include "ui/options/control_settings_file.h"
#include "ui/options/options_ids.h"

namespace {

const char* const kPageFiles[OptionsMenu::kPageCount - 1] = {
    "data\\menu\\Options.txt",
    "data\\menu\\GameSettings.txt",
    "data\\menu\\GraphicSettings.txt",
    "data\\menu\\SoundSettings.txt",
};

// The alternative-set switch: its image's top-left corner is this far
// from the left and from the bottom of the display; it takes presses
// inside kSwitchWidth x kSwitchHeight.
constexpr float kSwitchLeft = 250.0f;
constexpr float kSwitchAboveBottom = 50.0f;
constexpr int kSwitchWidth = 200;
constexpr int kSwitchHeight = 24;

// DirectInput code of Escape: backs out of a page like its Back button.
constexpr int kKeyEscape = 1;

float DisplayHeight() {
    const Setup* setup = GfxGetSetup();
    return setup ? static_cast<float>(setup->height) : 0.0f;
}

}  // namespace

OptionsMenu::OptionsMenu() {
    for (auto& page : m_pages) page = std::make_unique<Menu>();
    for (int i = 0; i < kPageControls; ++i) m_pages[i]->Load(kPageFiles[i]);
    const std::string controlsPath = GetControlSettingsPath();
    MakeControlSettingsFile(controlsPath);
    LoadControlSettingsPage(m_pages[kPageControls].get(), controlsPath);
    FillSelectors();
    m_alternativeSetImage = std::make_unique<Texture>();
    m_alternativeSetImage->Load("data\\menu\\altset.png", kTextureAsFile, true, true);
}

OptionsMenu::~OptionsMenu() = default;

Menu* OptionsMenu::GetPage(int page) const {
    if (page < 0 || page >= kPageCount) return nullptr;
    return m_pages[page].get();
}

void OptionsMenu::Open(int profileIndex) {
    // An index past the profiles would read and write a profile that does
    // not exist: it opens like no profile.
    m_profileIndex = FindProfile(profileIndex) ? profileIndex : -1;
    m_currentPage = m_nextPage = kPageMain;
    m_done = false;
    m_capturing = false;
    Menu& main = *m_pages[kPageMain];
    main.StartOpen();
    if (m_profileIndex < 0) {
        main.ShowGroup(kGroupWithoutProfile, true);
        return;
    }
    main.ShowGroup(kGroupWithProfile, true);
    ShowControlsOfProfile();
}

void OptionsMenu::ShowControlsOfProfile() {
    LoadProfileControls(*FindProfile(m_profileIndex), &g_ControlBindings);
    Menu& controls = *m_pages[kPageControls];
    ShowLookSettings();
    controls.ShowGroup(g_ControlBindings.joystickMode ? kGroupJoystick : kGroupKeyboard, true);
    controls.SetHidden(kIdJoystickMode, !g_ControlBindings.joystickPresent);
    // The labels of the page file are whatever was last written there:
    // show this profile's bindings at once.
    RefreshBindings();
}

void OptionsMenu::ShowPage(int page) {
    if (page < 0 || page >= kPageCount) return;
    m_nextPage = page;
    m_pages[m_currentPage]->StartClose();
}

void OptionsMenu::Update(float dt) {
    Menu& current = *m_pages[m_currentPage];
    if (current.IsClosed()) {
        if (!m_done) {
            m_currentPage = m_nextPage;
            m_pages[m_currentPage]->StartOpen();
        }
        return;
    }

    const bool capturedBefore = m_capturing;
    int id = current.Update(dt);
    // Escape backs out of a page as its Back (or Done) button does, except
    // while a capture waits for a key: the key is then the one captured.
    if (id == 0 && !capturedBefore && !current.IsOpening() && !current.IsClosing() &&
        InputIsKeyPressed(kKeyEscape))
        id = kIdBack;
    switch (m_currentPage) {
        case kPageMain: UpdateMainPage(id); break;
        case kPageGame: UpdateGamePage(id); break;
        case kPageGraphics: UpdateGraphicsPage(id); break;
        case kPageSound:
            if (id == kIdBack) ShowPage(kPageMain);
            break;
        case kPageControls: UpdateControlsPage(id); break;
    }

    if (InputIsLeftButtonPressed()) {
        int x = 0, y = 0, wheel = 0;
        InputGetMouseState(&x, &y, &wheel);
        const int top = static_cast<int>(DisplayHeight() - kSwitchAboveBottom);
        const int left = static_cast<int>(kSwitchLeft);
        if (x > left && x < left + kSwitchWidth && y > top && y < top + kSwitchHeight) ToggleAlternativeSet();
    }
    if (g_BindingsChanged) RefreshBindings();
}

void OptionsMenu::UpdateMainPage(int id) {
    switch (id) {
        case kIdBack:
            m_done = true;
            m_pages[kPageMain]->StartClose();
            break;
        case kIdGamePage: ShowPage(kPageGame); break;
        case kIdGraphicsPage: ShowPage(kPageGraphics); break;
        case kIdSoundPage: ShowPage(kPageSound); break;
        case kIdControlsPage: ShowPage(kPageControls); break;
        default: break;
    }
}

bool OptionsMenu::IsDone() const { return m_done && m_pages[m_currentPage]->IsClosed(); }

void OptionsMenu::OnDisplayChanged() {
    for (auto& page : m_pages) page->OnDisplayChanged();
}

void OptionsMenu::Render() {
    m_pages[m_currentPage]->Render();
    if (m_currentPage != kPageControls) return;
    const float y = DisplayHeight() - kSwitchAboveBottom;
    DrawSprite(kSwitchLeft, y, *m_alternativeSetImage, 1.0f);
    if (!m_alternativeSet) return;
    const uint32_t red = ColorToPacked(1.0f, 0.0f, 0.0f, 1.0f);
    DrawLine2D(258.0f, y + 8.0f, red, 255.0f, y + 5.0f, red);
    DrawLine2D(258.0f, y + 8.0f, red, 265.0f, y - 1.0f, red);
}
