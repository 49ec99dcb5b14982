// The characters the window layers make from key-down messages.
#include <gtest/gtest.h>

#include "platform/common/key_characters.h"
#include "platform/window.h"

namespace {

// A result of 0 means no character: 'A', '7' and space give 0, as Delete and the arrow key do,
// while Escape gives 27.
TEST(KeyCharacters, OnlyKeysWithoutTextOfTheirOwnMakeACharacter) {
    const struct {
        unsigned virtualKey;
        unsigned character;
    } cases[] = {
        {kVkBack, 8},  {kVkTab, 9},  {kVkReturn, 13}, {kVkEscape, 27},
        {'A', 0},      {'7', 0},     {kVkSpace, 0},   {kVkDelete, 0},
        {kVkF4, 0},    {kVkShift, 0}, {kVkUp, 0},
    };
    // The virtual key is streamed so a failure names its case.
    for (const auto& c : cases) EXPECT_EQ(TranslatedKeyCharacter(c.virtualKey), c.character) << c.virtualKey;
}

}  // namespace
