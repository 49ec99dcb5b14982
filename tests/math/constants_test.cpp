#include <gtest/gtest.h>

#include "core/math/constants.h"

// Each constant is the float nearest its exact value, which is what every
// copy it replaced held.
TEST(CircleConstants, AreTheNearestFloats) {
    const double pi = 3.14159265358979323846;
    struct Case {
        float constant;
        double exact;
    };
    const Case cases[] = {{kPi, pi}, {kTwoPi, 2.0 * pi}, {kHalfPi, 0.5 * pi}};
    for (const Case& c : cases) EXPECT_EQ(c.constant, static_cast<float>(c.exact)) << c.exact;
    EXPECT_EQ(kTwoPi, 6.2831853f);
    EXPECT_EQ(kHalfPi, 1.5707964f);
}
