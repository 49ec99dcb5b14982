// A key or button pressed and let go between two reads, as in one slow
// frame: SDL's state shows it up again by the time the game looks, so the
// devices must remember the press. The events are pushed onto SDL's queue
// as the X layer would; pushing leaves SDL's own key and button state as it
// was (up), which is the state after a quick press.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/input.h"
#include "platform/window.h"

namespace {

constexpr uint8_t kDikA = 0x1E;
constexpr uint8_t kDikEscape = 0x01;

std::intptr_t Procedure(PlatformWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PlatformDefWindowProc(window, message, wParam, lParam);
}

void Drain() {
    PlatformMessage message;
    while (PlatformPeekMessage(&message)) PlatformDispatchMessage(message);
}

void PushKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
    SDL_PushEvent(&event);
}

void PushButton(Uint32 type, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

class QuickPressTest : public ::testing::Test {
protected:
    // On the test display (the devices read only a window with the focus).
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        PlatformRegisterWindowClass(nullptr, "KorrinQuickPressTest", Procedure);
        window = PlatformCreateWindow(nullptr, "KorrinQuickPressTest", "Tarvels", 0, 0, 64, 64);
        ASSERT_NE(nullptr, window);
        PlatformShowWindow(window);
        SDL_Window* native = static_cast<SDL_Window*>(PlatformWindowNativeHandle(window));
        for (int i = 0; i < 200 && SDL_GetKeyboardFocus() != native; ++i) {
            SDL_SetWindowInputFocus(native);
            SDL_Delay(10);
            Drain();
        }
        ASSERT_EQ(native, SDL_GetKeyboardFocus()) << "the window never had the focus";
    }
    void TearDown() override { PlatformReleaseWindows(); }

    PlatformWindow* window = nullptr;
};

}  // namespace

TEST_F(QuickPressTest, AKeyPressedAndLetGoBetweenReadsShowsDownOnce) {
    PlatformInputDevice* keyboard = PlatformOpenKeyboard(nullptr, window, false);
    ASSERT_NE(nullptr, keyboard);
    ASSERT_TRUE(PlatformAcquireInputDevice(keyboard));
    uint8_t keys[256];

    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    Drain();
    ASSERT_EQ(PlatformInputResult::Ok, PlatformReadKeyboard(keyboard, keys));
    EXPECT_EQ(0x80, keys[kDikEscape]) << "the quick press is lost";
    EXPECT_EQ(0, keys[kDikA]);
    ASSERT_EQ(PlatformInputResult::Ok, PlatformReadKeyboard(keyboard, keys));
    EXPECT_EQ(0, keys[kDikEscape]) << "one press shows once";

    // A press made while the keyboard was not acquired is not the game's.
    PlatformUnacquireInputDevice(keyboard);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
    PushKey(SDL_KEYUP, SDL_SCANCODE_A);
    Drain();
    ASSERT_TRUE(PlatformAcquireInputDevice(keyboard));
    ASSERT_EQ(PlatformInputResult::Ok, PlatformReadKeyboard(keyboard, keys));
    EXPECT_EQ(0, keys[kDikA]);
    PlatformCloseInputDevice(keyboard);
}

TEST_F(QuickPressTest, AButtonClickedBetweenReadsShowsDownOnce) {
    PlatformInputDevice* mouse = PlatformOpenMouse(nullptr, window, false);
    ASSERT_NE(nullptr, mouse);
    ASSERT_TRUE(PlatformAcquireInputDevice(mouse));
    PlatformMouseState state;

    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    Drain();
    ASSERT_EQ(PlatformInputResult::Ok, PlatformReadMouse(mouse, &state));
    EXPECT_EQ(0, state.rgbButtons[0]);
    EXPECT_EQ(0x80, state.rgbButtons[1]) << "the quick click is lost";
    ASSERT_EQ(PlatformInputResult::Ok, PlatformReadMouse(mouse, &state));
    EXPECT_EQ(0, state.rgbButtons[1]) << "one click shows once";
    PlatformCloseInputDevice(mouse);
}
