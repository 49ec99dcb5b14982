// Keyboard state: held keys, this frame's edges, device failures.
#include "input_test_support.h"

using KeyboardTest = InputTest;

// Both edges come from comparing the two latest polls, so each lasts exactly one Frame() and a
// held key gives no second press.
TEST_F(KeyboardTest, HeldKeyIsPressedOnceAndReleasedAfterLetGo) {
    FakeInputSetKey(kDikA, true);
    Frame();
    EXPECT_TRUE(InputIsKeyDown(kDikA));
    EXPECT_TRUE(InputIsKeyPressed(kDikA));
    EXPECT_FALSE(InputIsKeyReleased(kDikA));

    Frame();
    EXPECT_TRUE(InputIsKeyDown(kDikA));
    EXPECT_FALSE(InputIsKeyPressed(kDikA));

    FakeInputSetKey(kDikA, false);
    Frame();
    EXPECT_FALSE(InputIsKeyDown(kDikA));
    EXPECT_TRUE(InputIsKeyReleased(kDikA));
    Frame();
    EXPECT_FALSE(InputIsKeyReleased(kDikA));
}

TEST_F(KeyboardTest, AnyNonZeroByteCountsAsHeld) {
    // DirectInput normally marks a held key with the high bit, 0x80. A test for that bit alone
    // would miss this value.
    FakeInputSetKeyByte(kDikW, 0x01);
    Frame();
    EXPECT_TRUE(InputIsKeyDown(kDikW));
}

TEST_F(KeyboardTest, KeyCodesWrapModulo256) {
    FakeInputSetKey(kDikA, true);
    Frame();
    EXPECT_TRUE(InputIsKeyDown(kDikA + 256));
    // 30 - 512 = -482, which must wrap to 30. The % operator in C++ keeps the negative sign, so a
    // plain remainder would index before the array. -1 wraps to 255, a key that is up.
    EXPECT_TRUE(InputIsKeyPressed(kDikA - 512));
    // -226 wraps to 30 as well; no negative index.
    EXPECT_TRUE(InputIsKeyDown(kDikA - 256));
    EXPECT_FALSE(InputIsKeyDown(-1));
}

TEST_F(KeyboardTest, FailedReadKeepsKeysWithoutEdges) {
    FakeInputSetKey(kDikA, true);
    Frame();
    ASSERT_TRUE(InputIsKeyPressed(kDikA));

    FakeInputSetKey(kDikA, false);
    FakeInputSetKey(kDikW, true);
    // Both changes happen while the read fails. The kept keys count as current and previous alike,
    // so this frame has no edges; the next good read is compared with them and reports both
    // changes late instead of losing them.
    FakeInputFailRead(FakeInputDevice::Keyboard, 1);
    Frame();
    EXPECT_TRUE(InputIsKeyDown(kDikA));
    EXPECT_FALSE(InputIsKeyPressed(kDikA));
    EXPECT_FALSE(InputIsKeyReleased(kDikA));
    EXPECT_FALSE(InputIsKeyDown(kDikW));

    Frame();
    EXPECT_TRUE(InputIsKeyReleased(kDikA));
    EXPECT_TRUE(InputIsKeyPressed(kDikW));
}

TEST_F(KeyboardTest, LostDeviceIsAcquiredAgainAndStartsClean) {
    FakeInputSetKey(kDikA, true);
    Frame();
    ASSERT_TRUE(InputIsKeyDown(kDikA));

    // The window lost the foreground and the key was let go meanwhile.
    FakeInputLoseDevice(FakeInputDevice::Keyboard);
    FakeInputSetKey(kDikA, false);
    // Taken after the loss, so that the single acquisition made by the next poll is what the count
    // shows.
    const int acquires = FakeInputAcquireCalls(FakeInputDevice::Keyboard);
    Frame();
    EXPECT_EQ(FakeInputAcquireCalls(FakeInputDevice::Keyboard), acquires + 1);
    // The keys were cleared on the new acquisition: no release edge either.
    EXPECT_FALSE(InputIsKeyDown(kDikA));
    EXPECT_FALSE(InputIsKeyReleased(kDikA));
}

TEST_F(KeyboardTest, AcquireThatStillFailsLeavesKeysAsTheyWere) {
    FakeInputSetKey(kDikA, true);
    Frame();
    // Polls and acquisitions fail several times in a row so that a retry within the frame does not
    // get through. Keys are cleared only when an acquisition succeeds, hence A stays down here.
    FakeInputFailPoll(FakeInputDevice::Keyboard, 3, PlatformInputResult::InputLost);
    FakeInputFailAcquire(FakeInputDevice::Keyboard, 3);
    Frame();
    EXPECT_TRUE(InputIsKeyDown(kDikA));
    EXPECT_FALSE(InputIsKeyPressed(kDikA));
}

TEST_F(KeyboardTest, ClearKeysDropsBothSets) {
    FakeInputSetKey(kDikA, true);
    Frame();
    // No Frame() follows, so the cleared state is tested directly. Clearing only the current keys
    // would make A look released.
    InputClearKeys();
    EXPECT_FALSE(InputIsKeyDown(kDikA));
    EXPECT_FALSE(InputIsKeyPressed(kDikA));
    EXPECT_FALSE(InputIsKeyReleased(kDikA));
}

TEST_F(KeyboardTest, InitFailureLeavesNothingOpenAndKeysUp) {
    // SetUp has already opened the keyboard, so it has to be closed before a failing open can be
    // tried.
    InputReleaseKeyboard();
    FakeInputFailOpen(FakeInputDevice::Keyboard, true);
    EXPECT_FALSE(InputInitKeyboard(nullptr, nullptr, false));
    EXPECT_FALSE(FakeInputIsOpen(FakeInputDevice::Keyboard));
    FakeInputSetKey(kDikA, true);
    // Polling without an open keyboard must do no harm and must not pick up the held key.
    Frame();
    EXPECT_FALSE(InputIsKeyDown(kDikA));
    // Releasing twice is harmless.
    InputReleaseKeyboard();
    InputReleaseKeyboard();
}

// Looks at what SetUp left behind: the device is acquired by initialisation itself, before the
// first poll.
TEST_F(KeyboardTest, InitOpensNonExclusiveAndAcquires) {
    EXPECT_TRUE(FakeInputIsOpen(FakeInputDevice::Keyboard));
    EXPECT_FALSE(FakeInputWasOpenedExclusive(FakeInputDevice::Keyboard));
    EXPECT_TRUE(FakeInputIsAcquired(FakeInputDevice::Keyboard));
}
