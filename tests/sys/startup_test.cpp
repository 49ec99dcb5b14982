/*
 * Draws four numbers after start-up under a fake clock, then reseeds with the same milliseconds
 * and expects the same four numbers again.
 */
#include <gtest/gtest.h>

#include "core/math/random.h"
#include "core/sys/startup.h"
#include "platform/fake/fake_time.h"

TEST(Startup, SeedsTheGeneratorFromTheMillisecondClock) {
    for (uint32_t ms : {1234u, 98765u}) {
        FakeClockReset();
        FakeClockSetMillisecondBase(ms);
        InitRandomAndFileDialogs();
        int draws[4];
        for (int& d : draws) d = RandomInt();
        RandomSeed(ms);
        for (int d : draws) EXPECT_EQ(d, RandomInt()) << ms;
    }
    FakeClockReset();
}
