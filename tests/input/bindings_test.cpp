// Action bindings: defaults, the action tests, capture, look delta, names.
#include <set>

#include "input_test_support.h"

using BindingsTest = InputTest;

// The constructor's keyboard defaults and the set written by SetJoystickDefaults share one table,
// because they differ only in the first slot: rows with a button number expect kind 2 there, while
// the second slot keeps its key or mouse button.
TEST_F(BindingsTest, DefaultsMatchTheActionTable) {
    struct Row {
        int action, kind1, code1, kind2, code2, joystickButton;
    };
    // Kind 0 is a key code, 1 a mouse button and 2 a joystick button. So {4, 0, 33, 1, 1, 1}
    // reads: action 4 sits on key 33 or mouse code 1, and on joystick button 1 after the joystick
    // defaults. A joystickButton of -1 marks the movement actions 21 to 24, which keep their keys
    // in both sets.
    const Row rows[] = {
        {1, 0, 57, 0, 82, 0},   {2, 1, 0, 1, 0, 11},    {3, 1, 2, 1, 2, 10},
        {4, 0, 33, 1, 1, 1},    {5, 0, 19, 0, 207, 2},  {6, 0, 42, 0, 54, 3},
        {7, 0, 15, 0, 157, 4},  {8, 0, 44, 0, 44, 5},   {9, 0, 58, 0, 211, 7},
        {10, 0, 29, 0, 14, 9},  {11, 0, 1, 0, 1, 6},    {21, 0, 17, 0, 200, -1},
        {22, 0, 31, 0, 208, -1}, {23, 0, 30, 0, 203, -1}, {24, 0, 32, 0, 205, -1},
    };
    ControlBindings keyboard;
    // The table has 15 rows, so the size check catches a default action that has no row here,
    // which the loop alone would miss.
    ASSERT_EQ(keyboard.bindings.size(), 15u);
    ControlBindings joystick;
    joystick.SetJoystickDefaults();
    ASSERT_EQ(joystick.bindings.size(), 15u);
    for (const Row& r : rows) {
        const Binding& k = keyboard.bindings.at(r.action);
        EXPECT_EQ(k.kind1, r.kind1) << r.action;
        EXPECT_EQ(k.code1, r.code1) << r.action;
        EXPECT_EQ(k.kind2, r.kind2) << r.action;
        EXPECT_EQ(k.code2, r.code2) << r.action;
        const Binding& j = joystick.bindings.at(r.action);
        EXPECT_EQ(j.kind2, r.kind2) << r.action;
        EXPECT_EQ(j.code2, r.code2) << r.action;
        if (r.joystickButton >= 0) {
            EXPECT_EQ(j.kind1, 2) << r.action;
            EXPECT_EQ(j.code1, r.joystickButton) << r.action;
        } else {
            EXPECT_EQ(j.kind1, r.kind1) << r.action;
            EXPECT_EQ(j.code1, r.code1) << r.action;
        }
    }
    EXPECT_FALSE(keyboard.joystickMode);
    EXPECT_FLOAT_EQ(keyboard.xSensitivity, 40.0f);
    EXPECT_FLOAT_EQ(keyboard.ySensitivity, 40.0f);
}

TEST_F(BindingsTest, EitherInputTriggersTheActionForOneFrame) {
    // Space and numpad 0 are the two slots of action 1. Each key goes through press, hold and
    // release, and the release frame leaves the action up, so the second key starts with a press
    // edge of its own.
    for (int key : {kDikSpace, kDikNumpad0}) {
        FakeInputSetKey(key, true);
        Frame();
        EXPECT_TRUE(g_ControlBindings.IsActionPressed(1)) << key;
        EXPECT_TRUE(g_ControlBindings.IsActionDown(1)) << key;
        Frame();
        EXPECT_FALSE(g_ControlBindings.IsActionPressed(1)) << key;
        EXPECT_TRUE(g_ControlBindings.IsActionDown(1)) << key;
        FakeInputSetKey(key, false);
        Frame();
        EXPECT_TRUE(g_ControlBindings.IsActionReleased(1)) << key;
        EXPECT_FALSE(g_ControlBindings.IsActionDown(1)) << key;
    }
}

// Binding codes and device indices disagree: bindings count left 0, middle 1, right 2, while the
// device state has right at 1 and middle at 2. Device button 1 alone must therefore trigger action
// 3 (code 2) and leave action 12 (code 1) untouched; a lookup without the swap would do the
// reverse.
TEST_F(BindingsTest, MouseKindCodesAreLeftMiddleRight) {
    g_ControlBindings.SetPrimaryBinding(12, 1, 1);   // middle
    g_ControlBindings.SetSecondaryBinding(12, 1, 7); // no such button
    FakeInputSetMouseButton(1, true);                // DIMOUSESTATE right
    Frame();
    EXPECT_FALSE(g_ControlBindings.IsActionPressed(12));
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(3));  // right button: grenade
    FakeInputSetMouseButton(2, true);                   // DIMOUSESTATE middle
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(12));
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(4));  // melee's secondary
}

TEST_F(BindingsTest, SameKeyInBothSlotsActsAsOne) {
    // Action 8 has Z in both slots. TapKey has already let the key go on the device when it
    // returns, but that change is seen only by the next Frame(), which gives the release edge.
    TapKey(kDikZ);
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(8));
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionReleased(8));
    EXPECT_FALSE(g_ControlBindings.IsActionPressed(8));
}

TEST_F(BindingsTest, UnknownActionsAndInputsTestFalse) {
    // All 32 buttons and the A key are held so that a lookup which skipped a range or kind check
    // would be likely to hit something that is down. With idle devices the false results below
    // would prove little.
    for (int b = 0; b < 32; ++b) FakeInputSetJoystickButton(b, true);
    FakeInputSetKey(kDikA, true);
    Frame();
    // Bindings are read when the action is tested, so no new Frame() is needed after changing
    // them. Action 31 has an entry and its key is held, yet it tests false because of its number
    // alone.
    g_ControlBindings.SetPrimaryBinding(31, 0, kDikA);
    EXPECT_FALSE(g_ControlBindings.IsActionDown(31));  // above 30
    EXPECT_FALSE(g_ControlBindings.IsActionDown(12));  // no entry
    g_ControlBindings.SetPrimaryBinding(13, 2, 32);    // past the 32 buttons
    g_ControlBindings.SetSecondaryBinding(13, 2, -1);
    EXPECT_FALSE(g_ControlBindings.IsActionDown(13));
    g_ControlBindings.SetPrimaryBinding(14, 5, kDikA);  // no such kind
    EXPECT_FALSE(g_ControlBindings.IsActionDown(14));
    // 30 + 256 = 286, and 286 modulo 256 is 30 again. Key codes wrap where joystick codes out of
    // range are refused.
    g_ControlBindings.SetPrimaryBinding(15, 0, kDikA + 256);  // wraps to A
    EXPECT_TRUE(g_ControlBindings.IsActionDown(15));
}

TEST_F(BindingsTest, JoystickModeMovesWithTheStickNotTheKeys) {
    FakeInputAttachJoystick(true);
    g_ControlBindings.InitJoystick();
    // InitJoystick loads the joystick bindings but leaves this flag off. W is still the first slot
    // of action 21 after that, so it is the flag that makes the held key count for nothing.
    g_ControlBindings.joystickMode = true;
    FakeInputSetKey(kDikW, true);
    Frame();
    EXPECT_FALSE(g_ControlBindings.IsActionPressed(21));

    // Starting from the current state keeps the other axes and buttons as they are. Up is
    // negative: half of 768 is 384, so -385 is the first value that counts as action 21.
    PlatformJoystickState s = FakeInputGetJoystickState();
    s.lY = -385;  // beyond half the height of 768
    FakeInputSetJoystickState(s);
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(21));
    EXPECT_TRUE(g_ControlBindings.IsActionDown(21));
    Frame();
    EXPECT_FALSE(g_ControlBindings.IsActionPressed(21));
    s.lY = 0;
    FakeInputSetJoystickState(s);
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionReleased(21));
    EXPECT_FALSE(g_ControlBindings.IsActionDown(25));  // no stick direction

    // Buttons: action 1 is button 0 with the joystick defaults.
    FakeInputSetJoystickButton(0, true);
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(1));
}

TEST_F(BindingsTest, AnyActionPressedSkipsPauseAndMovementInJoystickMode) {
    TapKey(kDikEscape);
    EXPECT_TRUE(g_ControlBindings.IsAnyActionPressed());
    Frame();
    EXPECT_FALSE(g_ControlBindings.IsAnyActionPressed());

    FakeInputAttachJoystick(true);
    g_ControlBindings.InitJoystick();
    g_ControlBindings.joystickMode = true;
    // The same key press that counted above is now ignored, although action 11 itself still
    // reports it: the exclusion lies in IsAnyActionPressed, not in the binding.
    TapKey(kDikEscape);
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(11));
    EXPECT_FALSE(g_ControlBindings.IsAnyActionPressed());
    PlatformJoystickState s = FakeInputGetJoystickState();
    // 1000 is beyond 512, half the screen width, so action 24 gets a press edge in this frame. In
    // the next one the stick is merely held and button 11 supplies the only new press.
    s.lX = 1000;
    FakeInputSetJoystickState(s);
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(24));
    EXPECT_FALSE(g_ControlBindings.IsAnyActionPressed());
    FakeInputSetJoystickButton(11, true);  // fire
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsAnyActionPressed());
}

TEST_F(BindingsTest, CaptureTakesMouseReleaseThenNamedKeyPress) {
    Binding out;
    Frame();
    EXPECT_FALSE(g_ControlBindings.CaptureInput(&out));

    // F1 has no name: cannot be captured.
    TapKey(kDikF1);
    EXPECT_FALSE(g_ControlBindings.CaptureInput(&out));

    TapKey(kDikF);
    ASSERT_TRUE(g_ControlBindings.CaptureInput(&out));
    EXPECT_EQ(out.kind1, 0);
    EXPECT_EQ(out.code1, kDikF);

    // The lowest named key wins.
    FakeInputSetKey(kDikUp, true);
    FakeInputSetKey(kDikA, true);
    Frame();
    ASSERT_TRUE(g_ControlBindings.CaptureInput(&out));
    EXPECT_EQ(out.code1, kDikA);

    // Mouse buttons are taken when released, before keys; middle is code 1.
    FakeInputSetMouseButton(2, true);
    // This frame must see the button held, otherwise the next one would have no release edge to
    // capture. W is pressed together with that release to show which of the two wins.
    Frame();
    FakeInputSetMouseButton(2, false);
    FakeInputSetKey(kDikW, true);
    Frame();
    ASSERT_TRUE(g_ControlBindings.CaptureInput(&out));
    EXPECT_EQ(out.kind1, 1);
    EXPECT_EQ(out.code1, 1);
    EXPECT_EQ(out.kind2, 0);  // untouched
}

TEST_F(BindingsTest, CaptureInJoystickModeTakesTheLowestNewButtonOnly) {
    FakeInputAttachJoystick(true);
    g_ControlBindings.InitJoystick();
    g_ControlBindings.joystickMode = true;
    Binding out;
    TapKey(kDikA);
    EXPECT_FALSE(g_ControlBindings.CaptureInput(&out));
    // The kind is written even though nothing was captured, so a caller has to go by the return
    // value and not by a change in the binding.
    EXPECT_EQ(out.kind1, 2);
    FakeInputSetJoystickButton(9, true);
    FakeInputSetJoystickButton(4, true);
    Frame();
    ASSERT_TRUE(g_ControlBindings.CaptureInput(&out));
    EXPECT_EQ(out.code1, 4);
    // Buttons 4 and 9 are still held, but neither is new in this frame. Without the edge test a
    // held button would be captured again at once.
    Frame();
    EXPECT_FALSE(g_ControlBindings.CaptureInput(&out));
}

TEST_F(BindingsTest, LookDeltaScalesMouseMotionInSinglePrecision) {
    struct Case {
        int dx, dy;
        float xs, ys;
        bool invert;
        int outX, outY;
    };
    // The results fit motion x sensitivity / 40, cut toward zero: 3 x 10 / 40 = 0.75 gives 0, and
    // -7 x 20 / 40 = -3.5 gives -3, not -4. In the last row the product is far beyond an int,
    // where a plain cast is undefined in C++, so the result has to stop at the largest int.
    const Case cases[] = {
        {10, 20, 40.0f, 40.0f, false, 10, 20},
        {10, 20, 40.0f, 40.0f, true, 10, -20},
        {3, -3, 10.0f, 10.0f, false, 0, 0},     // 0.75 truncates to 0
        {7, -7, 20.0f, 20.0f, false, 3, -3},    // 3.5 truncates toward zero
        {100, 0, 1e30f, 1.0f, false, 2147483647, 0},  // no overflow
    };
    for (const Case& c : cases) {
        g_ControlBindings.xSensitivity = c.xs;
        g_ControlBindings.ySensitivity = c.ys;
        g_ControlBindings.invertY = c.invert;
        FakeInputMoveMouse(c.dx, c.dy);
        Frame();
        int x = 0, y = 0;
        g_ControlBindings.GetLookDelta(&x, &y);
        EXPECT_EQ(x, c.outX) << c.dx;
        EXPECT_EQ(y, c.outY) << c.dy;
        float fx = 0, fy = 0;
        // The float overload returns the same whole numbers as the int one: for 3.5 it gives 3.0,
        // so no fraction reaches the caller.
        g_ControlBindings.GetLookDelta(&fx, &fy);
        EXPECT_EQ(fx, static_cast<float>(c.outX));
        EXPECT_EQ(fy, static_cast<float>(c.outY));
    }
}

TEST_F(BindingsTest, KeyNameTableHas88Entries) {
    std::set<int> named;
    std::string name;
    // The range runs past both ends of 0 to 255. A name lookup that wrapped as the key tests do
    // would name 257 as Escape and add it to the set as a further member, upsetting the count.
    for (int code = -5; code < 300; ++code) {
        if (GetKeyName(code, &name)) named.insert(code);
    }
    EXPECT_EQ(named.size(), 88u);
    struct Row {
        int code;
        const char* name;
    };
    const Row rows[] = {{1, "Escape"}, {11, "0"}, {14, "BackSpace"}, {39, "SemiColon"},
                        {55, "Number Pad Asterisk"}, {57, "SpaceBar"}, {83, "Number Pad Period"},
                        {141, "Number Pad Equals"}, {147, "Underline"}, {179, "Number Pad Comma"},
                        {184, "Right Alt"}, {201, "Page Up"}, {211, "Delete"}};
    for (const Row& r : rows) {
        ASSERT_TRUE(GetKeyName(r.code, &name)) << r.code;
        EXPECT_EQ(name, r.name);
    }
    // A failed lookup must leave the caller's string alone, which a known starting text makes
    // visible.
    name = "unchanged";
    for (int code : {0, 41, 59, 68, 69, 70, 87, 88, 219, 255}) {
        EXPECT_FALSE(GetKeyName(code, &name)) << code;
    }
    EXPECT_EQ(name, "unchanged");
}

TEST_F(BindingsTest, BindingTextNamesBothInputs) {
    // Each half is named from its own kind and code, and the separator is there even when a half
    // is empty. The text follows g_ControlBindings as it is at the call, so the changes below show
    // at once.
    EXPECT_EQ(GetBindingText(4), "F  -OR-  Middle Mouse Button");
    EXPECT_EQ(GetBindingText(1), "SpaceBar  -OR-  Number Pad 0");
    g_ControlBindings.SetJoystickDefaults();
    EXPECT_EQ(GetBindingText(2), "Button 11  -OR-  Left Mouse Button");
    EXPECT_EQ(GetBindingText(1), "Button 0  -OR-  Number Pad 0");
    // An unknown mouse code still yields text with question marks, whereas an unnamed key or an
    // unknown kind leaves its half empty.
    g_ControlBindings.SetPrimaryBinding(3, 1, 9);
    EXPECT_EQ(GetBindingText(3), "?? Mouse Button  -OR-  Right Mouse Button");
    g_ControlBindings.SetSecondaryBinding(5, 0, 59);  // F1: no name
    EXPECT_EQ(GetBindingText(5), "Button 2  -OR-  ");
    g_ControlBindings.SetPrimaryBinding(6, 7, 1);  // no such kind
    EXPECT_EQ(GetBindingText(6), "  -OR-  Right Shift");

    // An action without an entry reads as the bare separator and gets an
    // empty entry.
    EXPECT_EQ(g_ControlBindings.bindings.count(17), 0u);
    // The old content shows that the text is replaced, not appended to.
    std::string text = "old";
    GetBindingText(17, &text);
    EXPECT_EQ(text, "  -OR-  ");
    EXPECT_EQ(g_ControlBindings.bindings.count(17), 1u);
}
