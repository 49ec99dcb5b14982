// Which way the pieces of a soldier fly.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "physics/dynamics_test_support.h"
#include "world/collision/body_part_launch.h"

using namespace dynamics_tests;

namespace {

TEST(BodyPartLaunch, TableHoldsElevenDistinctBonesArmsFirst) {
    std::set<std::string> names(kBodyPartNames, kBodyPartNames + kBodyPartCount);
    EXPECT_EQ(names.size(), 11u);
    for (const char* bone : {"Head", "Chest", "Hip", "RUpperArm", "RLowerArm", "LUpperArm", "LLowerArm",
                             "RUpperLeg", "RLowerLeg", "LUpperLeg", "LLowerLeg"})
        EXPECT_EQ(names.count(bone), 1u) << bone;
    // A lower arm before its upper arm; the hip, which holds the rest, last.
    EXPECT_STREQ(kBodyPartNames[0], "RLowerArm");
    EXPECT_STREQ(kBodyPartNames[1], "RUpperArm");
    EXPECT_STREQ(kBodyPartNames[kBodyPartCount - 1], "Hip");
}

// Every launch has speed 4 and flies upward; the horizontal part points
// away from the reference the operation names.
TEST(BodyPartLaunch, LaunchTable) {
    const Vector3 still{0, 0, 0};
    struct Case {
        const char* what;
        Vector3 launch;
        Vector3 expected;
    };
    const float a = 4.0f / std::sqrt(2.0f);   // 4 x normalise(2, 0, 2) = (a, 0, a)
    const float b = 4.0f / std::sqrt(20.0f);  // 4 / |(4, 0, 2)|
    const Case cases[] = {
        {"radial: one unit east", LaunchRadial(V(1, 0, 1.5f), V(0, 0, 0)), V(a, 0, a)},
        {"radial: on the position", LaunchRadial(V(3, 3, 1), V(3, 3, 0)), V(0, 0, 4)},
        {"body: one radius north", LaunchFromBody(V(0, 2, 1), V(0, 0, 1), 2.0f, still), V(0, a, a)},
        {"body: radius doubles spread", LaunchFromBody(V(0, 2, 1), V(0, 0, 1), 1.0f, still), V(0, 4 * b, 2 * b)},
        {"body: drift adds", LaunchFromBody(V(0, 0, 1), V(0, 0, 1), 2.0f, V(2, 0, 0)), V(a, 0, a)},
        {"hit: shot west", LaunchFromHit(V(0, 0, 1), V(0, 0, 1), V(-1, 0, 0), still), V(-a, 0, a)},
        {"hit: away from the hit", LaunchFromHit(V(1, 0, 1), V(0, 0, 1), V(0, 0, 0), still), V(a, 0, a)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(Length(c.launch), 4.0f, 1e-5f);
        EXPECT_GT(c.launch.z, 0.0f);
        EXPECT_TRUE(Near(c.launch, c.expected));
    }
}

// A body without a sphere radius must not throw pieces to infinity.
TEST(BodyPartLaunch, ZeroBodyRadiusKeepsPiecesFinite) {
    const Vector3 v = LaunchFromBody(V(1, 1, 1), V(0, 0, 0), 0.0f, V(0, 0, 0));
    EXPECT_TRUE(Finite(v));
    EXPECT_TRUE(Near(v, V(0, 0, 4)));
}

}  // namespace
