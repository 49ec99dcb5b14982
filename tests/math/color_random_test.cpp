/*
 * Checks float-to-byte colour packing and the seeded random generator against fixed values. The
 * colour cases go from a single channel to the two packed byte orders, then to the order chosen by
 * a switch in the null back end. The random cases reseed before they draw on the main thread,
 * because the generator keeps its state per thread and carries it from one test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/math/color.h"
#include "core/math/random.h"
#include "gfx_null/null_backend.h"

TEST(Color, ChannelIsTruncatedLowByteWithoutClamping) {
    struct Case {
        float in;
        unsigned byte;
    };
    const Case cases[] = {
        {0.0f, 0x00}, {1.0f, 0xFF}, {0.5f, 0x7F}, {0.25f, 0x3F}, {0.999f, 0xFE},
        {1.5f, 0x7E},   // 382 -> low byte 0x7E
        {-0.5f, 0x81},  // -127 -> low byte 0x81
        {2.0f, 0xFE},   // 510
        {-1.0f, 0x01},  // -255
        {1e20f, 0x00},  // beyond the int range: a multiple of 256
    };
    // A channel is scaled by 255, cut toward zero, and reduced to its low byte: 0.5 gives 127.5,
    // then 127, which is 0x7F. Rounding down instead would turn -127.5 into -128 and yield 0x80
    // rather than 0x81.
    for (const Case& c : cases) EXPECT_EQ(ColorChannelByte(c.in), c.byte) << c.in;
}

TEST(Color, ByteOrders) {
    // Arguments run red, green, blue, alpha. Alpha takes the top byte in both layouts; only red
    // and blue trade places.
    EXPECT_EQ(ColorToPackedArgb(1.0f, 0.5f, 0.25f, 1.0f), 0xFFFF7F3Fu);
    EXPECT_EQ(ColorToPackedAbgr(1.0f, 0.5f, 0.25f, 1.0f), 0xFF3F7FFFu);
    EXPECT_EQ(ColorToPackedArgb(0.999f, 0.999f, 0.999f, 0.999f), 0xFEFEFEFEu);
    EXPECT_EQ(ColorToPackedAbgr(0.999f, 0.999f, 0.999f, 0.999f), 0xFEFEFEFEu);
    EXPECT_EQ(ColorToPackedArgb(0.0f, 0.0f, 1.0f, 0.5f), 0x7F0000FFu);
    EXPECT_EQ(ColorToPackedAbgr(0.0f, 0.0f, 1.0f, 0.5f), 0x7FFF0000u);
}

TEST(Color, PackedFollowsTheLinkedBackEnd) {
    NullSetPackedColorIsArgb(true);
    EXPECT_EQ(ColorToPacked(1.0f, 0.5f, 0.25f, 1.0f), 0xFFFF7F3Fu);
    NullSetPackedColorIsArgb(false);
    EXPECT_EQ(ColorToPacked(1.0f, 0.5f, 0.25f, 1.0f), 0xFF3F7FFFu);
    // The switch outlives this test, so it is left at ARGB for whatever runs next in the process.
    NullSetPackedColorIsArgb(true);
}

TEST(Random, MatchesTheReferenceSequence) {
    // The first draws of the reference C runtime generator after srand(1).
    RandomSeed(1);
    const int fromOne[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int expected : fromOne) EXPECT_EQ(RandomInt(), expected);
}

TEST(Random, DrawsStayIn15Bits) {
    RandomSeed(987654321u);
    // The bounds start reversed so that the first draw replaces them.
    int lo = RandomMax, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        const int r = RandomInt();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RandomMax);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    // 200000 draws over 32768 values average about six per value, and the fixed seed makes
    // reaching both ends repeatable.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, RandomMax);
}

TEST(Random, UnitEndsAreExact) {
    // The divisor is RandomMax itself, so 1.0 can be returned; code that scales a unit value to an
    // index must allow for it.
    EXPECT_EQ(RandomUnitFromDraw(0), 0.0f);
    EXPECT_EQ(RandomUnitFromDraw(RandomMax), 1.0f);
    EXPECT_FLOAT_EQ(RandomUnitFromDraw(16384), 16384.0f / 32767.0f);
    RandomSeed(7);
    const int draw = RandomInt();
    RandomSeed(7);
    EXPECT_EQ(RandomUnit(), RandomUnitFromDraw(draw));
}

TEST(Random, ReseedingRepeatsTheSequence) {
    RandomSeed(424242u);
    int first[16];
    for (int& r : first) r = RandomInt();
    RandomSeed(424242u);
    for (int r : first) EXPECT_EQ(RandomInt(), r);
}

TEST(Random, EachThreadHasItsOwnSequence) {
    RandomSeed(555u);
    const int mainFirst = RandomInt();
    int workerDraws[3] = {};
    std::thread worker([&] {
        // A new thread starts from seed 1, whatever the main thread did.
        for (int& r : workerDraws) r = RandomInt();
    });
    // Joining first makes the worker's writes to workerDraws visible here.
    worker.join();
    EXPECT_EQ(workerDraws[0], 41);
    EXPECT_EQ(workerDraws[1], 18467);
    EXPECT_EQ(workerDraws[2], 6334);
    // The worker's draws did not move the main thread's sequence.
    RandomSeed(555u);
    EXPECT_EQ(RandomInt(), mainFirst);
    RandomSeed(555u);
    (void)RandomInt();
    // Records the second draw of an undisturbed run, to compare with one where another thread
    // draws 100 times between the first and second.
    const int second = RandomInt();
    RandomSeed(555u);
    (void)RandomInt();
    std::thread other([] {
        for (int i = 0; i < 100; ++i) (void)RandomInt();
    });
    other.join();
    EXPECT_EQ(RandomInt(), second);
}
