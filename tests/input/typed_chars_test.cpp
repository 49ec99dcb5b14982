// Typed characters from window messages.
#include <string>

#include "core/input/typed_chars.h"
#include "platform/fake/fake_input.h"
#include "platform/window.h"

#include <gtest/gtest.h>

namespace {

class TypedCharsTest : public ::testing::Test {
protected:
    // The queue outlives a single test, so it is emptied on both sides of each one.
    void SetUp() override { InputClearTypedChars(); }
    void TearDown() override { InputClearTypedChars(); }

    static bool Send(const FakeCharMessage& m) {
        return InputHandleCharMessage(nullptr, m.message, m.wParam, m.lParam);
    }
    static void Type(const std::string& text) {
        // Each message must be reported as taken, even when its character is then dropped instead
        // of queued.
        for (const FakeCharMessage& m : FakeInputTypeText(text)) EXPECT_TRUE(Send(m));
    }
    static std::string Drain() {
        std::string out;
        while (InputHasTypedChar()) out.push_back(InputNextTypedChar());
        return out;
    }
};

}  // namespace

TEST_F(TypedCharsTest, EditingKeysBecomeTheirCodes) {
    Type("a\bb\r");
    // BackSpace queues two values, 0xFF and then 0x08, while Return queues 0xFE. The literal is
    // split because "\x08b" would be read as one longer hex escape.
    EXPECT_EQ(Drain(), std::string("a\xFF\x08" "b\xFE"));
}

TEST_F(TypedCharsTest, CursorBlockKeysQueueCodesButNumberPadCopiesDoNot) {
    struct Case {
        unsigned vk;
        unsigned char code;
    };
    const Case cases[] = {
        {kVkInsert, 0xFD}, {kVkDelete, 0xFC}, {kVkHome, 0xFB}, {kVkEnd, 0xFA},
        {kVkPrior, 0xF9},  {kVkNext, 0xF8},   {kVkUp, 0xF7},   {kVkDown, 0xF6},
        {kVkLeft, 0xF5},   {kVkRight, 0xF4},
    };
    for (const Case& c : cases) {
        // Without the extended bit the key comes from the number pad, so it is neither taken nor
        // queued.
        EXPECT_FALSE(Send(FakeInputKeyDownMessage(c.vk, false))) << c.vk;
        EXPECT_FALSE(InputHasTypedChar()) << c.vk;
        EXPECT_TRUE(Send(FakeInputKeyDownMessage(c.vk, true))) << c.vk;
        ASSERT_TRUE(InputHasTypedChar());
        // char may be signed, which would make 0xFD read as -3. The cast brings back the byte
        // value for the comparison.
        EXPECT_EQ(static_cast<unsigned char>(InputNextTypedChar()), c.code);
        EXPECT_FALSE(InputHasTypedChar());
    }
    // Other extended keys and other messages are not taken.
    EXPECT_FALSE(Send(FakeInputKeyDownMessage(kVkReturn, true)));
    // The key and the extended bit would match, but a key going up queues nothing, so one stroke
    // gives one code.
    EXPECT_FALSE(InputHandleCharMessage(nullptr, kMsgKeyUp, kVkHome, kKeyExtendedBit));
    EXPECT_FALSE(InputHandleCharMessage(nullptr, kMsgMouseMove, 0, 0));
    EXPECT_FALSE(InputHasTypedChar());
}

TEST_F(TypedCharsTest, OnlyPrintableAsciiIsQueued) {
    // Code-page letters would read as editing codes (0xFF BackSpace, 0xFE
    // Return); control characters as nothing useful.
    Type(std::string("x\xFF\xFE\xE9\x7F\t\x1B y~"));
    // Space and ~ are the first and last printable characters, and 0x7F just past them is dropped.
    EXPECT_EQ(Drain(), "x y~");
    // Only the low byte of wParam is the character.
    EXPECT_TRUE(InputHandleCharMessage(nullptr, kMsgChar, 0x4100 | 'q', 0));
    // 0x4100 | 'q' is 0x4171, and its low byte 0x71 is 'q'.
    EXPECT_EQ(Drain(), "q");
}

TEST_F(TypedCharsTest, EmptyQueueReadsZeroAndClearEmpties) {
    EXPECT_FALSE(InputHasTypedChar());
    // Reading an empty queue gives 0 and leaves it empty.
    EXPECT_EQ(InputNextTypedChar(), 0);
    EXPECT_FALSE(InputHasTypedChar());
    Type("abc");
    EXPECT_EQ(InputNextTypedChar(), 'a');
    InputClearTypedChars();
    EXPECT_FALSE(InputHasTypedChar());
    EXPECT_EQ(InputNextTypedChar(), 0);
}
