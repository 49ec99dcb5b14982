#pragma once
// The options dialog: a main page and four settings pages (game, graphics,
// sound, controls). Every change takes effect at once: selectors write the
// settings record and call ApplySettings; the controls page changes the
// global control bindings and copies them into the profile it was opened
// for, and re-binds an action by capturing the next key, mouse button or
// joystick button the player uses.
//
// Owners (the title, campaign and game screens) hold one and drive it:
//
//     options.Open(profileIndex);     // -1: no profile (no controls page)
//     each frame: options.Update(dt); ... options.Render();
//     options.IsDone()                // the player left and the page closed
//     screen's OnDisplayChanged:      options.OnDisplayChanged();
//
// Main thread only.
#include <memory>
#include <string>

class Menu;
class Texture;

class OptionsMenu {
public:
    enum Page { kPageMain = 0, kPageGame, kPageGraphics, kPageSound, kPageControls, kPageCount };

    // Loads the five pages (the controls page from the per-user copy of its
    // template, made here when missing), fills the selectors from the
    // settings record and hands the music and effects switches to the
    // sound manager.
    OptionsMenu();
    ~OptionsMenu();
    OptionsMenu(const OptionsMenu&) = delete;
    OptionsMenu& operator=(const OptionsMenu&) = delete;

    // Opens the main page for a profile: its controls become the global
    // controls and the controls page shows them. An index that names no
    // profile (negative, or past the last one) opens without a profile,
    // so the controls page cannot be reached and no profile is touched.
    void Open(int profileIndex);
    // One frame: page changes, the current page's input and the capture.
    void Update(float dt);
    // Draws the current page (inside the frame, in the 2D projection).
    void Render();
    // The player left the options and the last page has finished closing.
    bool IsDone() const;
    // Copies the global bindings into the profile and shows them on the
    // controls page's labels; clears g_BindingsChanged.
    void RefreshBindings();
    // The display size changed: every page follows it.
    void OnDisplayChanged();

    // Closes the current page and opens another once it has closed, as the
    // main page's buttons and the settings pages' Back buttons do.
    void ShowPage(int page);
    int GetCurrentPage() const { return m_currentPage; }
    // Null for an index outside the five pages.
    Menu* GetPage(int page) const;
    int GetProfileIndex() const { return m_profileIndex; }
    // On: a captured input replaces the action's first binding; off: its
    // second. Toggled by a click on the switch under the controls.
    bool IsAlternativeSet() const { return m_alternativeSet; }
    void ToggleAlternativeSet() { m_alternativeSet = !m_alternativeSet; }
    bool IsCapturing() const { return m_capturing; }
    // The action a capture is binding (0 when none runs).
    int GetCaptureAction() const { return m_capturing ? m_captureAction : 0; }

private:
    void UpdateMainPage(int id);
    void UpdateGamePage(int id);
    void UpdateGraphicsPage(int id);
    void UpdateControlsPage(int id);
    void FillSelectors();
    void ShowControlsOfProfile();
    void StartCapture(int buttonId);
    void CancelCapture();
    void FinishCapture();
    // The controls page's sensitivity slider and inversion selector from
    // the global controls.
    void ShowLookSettings();
    void SetLabel(int id, const std::string& text);

    std::unique_ptr<Menu> m_pages[kPageCount];
    int m_currentPage = kPageMain;
    int m_nextPage = kPageMain;
    bool m_done = false;
    int m_profileIndex = -1;
    std::unique_ptr<Texture> m_alternativeSetImage;
    bool m_alternativeSet = false;
    bool m_capturing = false;
    int m_captureAction = 0;
    int m_captureButton = 0;
};
