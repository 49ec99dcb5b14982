// The constant tables the bots decide by: threat values by kind and
// distance band, engagement bands, aim ranges and the view cone.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/bot_tables.h"

namespace {

TEST(WeaponThreatTable, BandsSplitAtTheSquaredDistances) {
    const struct {
        float distanceSquared;
        int band;
    } cases[] = {{0.0f, 0}, {15.99f, 0}, {16.0f, 1}, {99.9f, 1}, {100.0f, 2}, {524.9f, 2},
                 {525.0f, 3}, {2499.0f, 3}, {2500.0f, 4}, {1e9f, 4}};
    for (const auto& c : cases) EXPECT_EQ(ThreatDistanceBand(c.distanceSquared), c.band) << c.distanceSquared;
}

TEST(WeaponThreatTable, ValuesByKindAndBand) {
    const WeaponThreatTable& t = WeaponThreatTable::Default();
    const struct {
        int kind, band, value;
    } cases[] = {
        {0, 0, 7},  {1, 2, 6},  {1, 4, 3},  {2, 1, 8}, {3, 0, 10}, {3, 3, 2},
        {4, 1, 7},  {5, 0, 8},  {5, 3, 1},  {6, 0, 15}, {6, 4, 5},
        // Kinds and bands from outside the table read its edges, never past it.
        {-3, 0, 7}, {99, 4, 5}, {1, -1, 5}, {1, 12, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(t.Value(c.kind, c.band), c.value) << c.kind << "," << c.band;
}

TEST(EngagementBand, ByOwnWeaponAndTheTargetsReach) {
    const struct {
        int kind;
        bool close;
        float minSq, maxSq, preferred;
    } cases[] = {
        {0, false, 2.25f, 4.0f, 2.0f},     {1, false, 16.0f, 400.0f, 15.0f}, {1, true, 16.0f, 400.0f, 15.0f},
        {2, false, 25.0f, 900.0f, 7.0f},   {3, true, 16.0f, 100.0f, 7.0f},   {3, false, 9.0f, 100.0f, 5.0f},
        {4, false, 0.25f, 2.25f, 0.75f},   {5, true, 64.0f, 525.0f, 11.5f},  {5, false, 4.0f, 525.0f, 9.5f},
        {6, false, 0.0f, 0.0f, 0.0f},      {40, true, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const EngagementBand b = EngagementBandFor(c.kind, c.close);
        EXPECT_FLOAT_EQ(b.minSq, c.minSq) << c.kind;
        EXPECT_FLOAT_EQ(b.maxSq, c.maxSq) << c.kind;
        EXPECT_FLOAT_EQ(b.preferred, c.preferred) << c.kind;
    }
}

TEST(AimRange, ByWeaponKind) {
    const float expected[] = {9.0f, 2500.0f, 1600.0f, 225.0f, 4.0f, 900.0f, 10000.0f, 10000.0f};
    for (int kind = 0; kind < 8; ++kind) EXPECT_FLOAT_EQ(AimRangeSquared(kind), expected[kind]) << kind;
    // A machine gun keeps aiming at 60 units but does not fire there.
    EXPECT_GT(60.0f * 60.0f, AimRangeSquared(1));
}

// A point `distance` away at `degrees` off the look direction (x axis).
bool SeenAt(float distance, float degrees, float range) {
    const float a = degrees * 3.14159265f / 180.0f;
    return ViewConeContains(distance * std::cos(a), distance * std::sin(a), 0.0f, 1.0f, 0.0f, 0.0f, range * range);
}

TEST(ViewCone, SixtyDegreesEitherSideWithinTheRange) {
    const struct {
        float distance, degrees, range;
        bool seen;
    } cases[] = {
        {10.0f, 0.0f, 65.0f, true},    {10.0f, 59.0f, 65.0f, true},   {10.0f, -59.0f, 65.0f, true},
        {10.0f, 61.0f, 65.0f, false},  {10.0f, -61.0f, 65.0f, false}, {10.0f, 180.0f, 65.0f, false},
        {70.0f, 0.0f, 65.0f, false},   {70.0f, 0.0f, 150.0f, true},   {149.0f, 30.0f, 150.0f, true},
        {64.9f, 0.0f, 65.0f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeenAt(c.distance, c.degrees, c.range), c.seen) << c.distance << " at " << c.degrees;
    // Height does not widen the cone, but it counts toward the range.
    EXPECT_TRUE(ViewConeContains(10.0f, 0.0f, 30.0f, 1.0f, 0.0f, 0.0f, 65.0f * 65.0f));
    EXPECT_FALSE(ViewConeContains(10.0f, 0.0f, 70.0f, 1.0f, 0.0f, 0.0f, 65.0f * 65.0f));
}

}  // namespace
