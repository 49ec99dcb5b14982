/*
 * Checks how seconds are split into days, hours, minutes and seconds, and how numbers become text.
 * Each output of SplitDuration is optional, and the share of a missing one stays in the next
 * smaller unit that was asked for.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/helpers/text_helpers.h"

TEST(SplitDuration, AllOutputs) {
    int d = -1, h = -1, m = -1, s = -1;
    SplitDuration(86400.0f + 3600.0f + 60.0f + 1.0f, &d, &h, &m, &s);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(s, 1);

    // The fraction is cut, not rounded, so 59.9 can't show as 60 seconds.
    SplitDuration(59.9f, &d, &h, &m, &s);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 59);

    SplitDuration(3600.0f * 5 + 59.0f, &d, &h, &m, &s);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 59);
}

TEST(SplitDuration, MissingOutputsLeaveTheirShareBelow) {
    int m = -1, s = -1;
    SplitDuration(7200.0f, nullptr, nullptr, &m, &s);
    EXPECT_EQ(m, 120);
    EXPECT_EQ(s, 0);

    int h = -1;
    // Two days become 48 hours, and the 30 seconds pass by the missing minutes.
    SplitDuration(2.0f * 86400.0f + 30.0f, nullptr, &h, nullptr, &s);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(s, 30);

    SplitDuration(125.0f, nullptr, nullptr, nullptr, &s);
    EXPECT_EQ(s, 125);
    SplitDuration(1e12f, nullptr, nullptr, nullptr, &s);  // held at the int range
    EXPECT_EQ(s, INT_MAX);
}

TEST(NumberText, IntAndFloat) {
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(-123), "-123");
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(FloatToString(1.5f), "1.5");
    EXPECT_EQ(FloatToString(0.1f), "0.1000000015");  // ten significant digits
    // Floats of this size are 8 apart, and 123456792 is the nearest one.
    EXPECT_EQ(FloatToString(123456789.0f), "123456792");
}
