/*
 * Checks what the platform layer tells of the machine it runs on: its processor, its version, the
 * text of the last error and the file dialogs. The tests ask the real system, so several checks
 * are bounds, not fixed values.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/system.h"

TEST(System, ProcessorIdentification) {
    unsigned regs[4] = {};
    if (!PlatformCpuid(0, regs)) GTEST_SKIP() << "no processor identification here";
    EXPECT_GE(regs[0], 1u);  // every processor we run on has leaf 1
    unsigned leaf1[4] = {};
    ASSERT_TRUE(PlatformCpuid(1, leaf1));
    // Leaves above the highest one read as zeros.
    unsigned beyond[4] = {1, 1, 1, 1};
    // Leaf 0 gave the highest leaf in regs[0]. The ones in beyond make registers left unwritten
    // fail.
    ASSERT_TRUE(PlatformCpuid(regs[0] + 1, beyond));
    EXPECT_EQ(beyond[0] | beyond[1] | beyond[2] | beyond[3], 0u);
}

TEST(System, ProcessorCountAndVersion) {
    EXPECT_GE(PlatformLogicalProcessorCount(), 1);
    PlatformVersion version = {0, 0, 0};
    ASSERT_TRUE(PlatformGetVersion(&version));
    EXPECT_GE(version.major, 5);
    EXPECT_EQ(version.platformId, 2);
}

TEST(System, LastErrorTextOfAFailedCall) {
    EXPECT_FALSE(PlatformDeleteFile("korrin-no-such-file-anywhere.txt"));
    // Read straight after the failed delete, before another call can change the last error.
    const std::string text = PlatformLastErrorText();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.');
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
}

TEST(System, DialogsWithoutAUser) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows dialogs wait for a user";
#else
    EXPECT_EQ(PlatformOpenFileDialog("*.txt", "Text", "Open"), "");
    EXPECT_EQ(PlatformSaveFileDialog("*.txt", "Text", "Save"), "");
#endif
}
