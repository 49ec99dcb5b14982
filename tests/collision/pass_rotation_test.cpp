// The collision manager's pass rotation under its wall-clock budget, with
// a scripted millisecond clock and no world (every pass then only checks
// the budget, reading the clock once).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "world/collision/collision_manager.h"

namespace {

// Each read gives the next scripted value; past the end the last repeats.
struct ScriptedClock {
    std::vector<uint32_t> readings;
    size_t reads = 0;
    uint32_t Read() {
        // An empty script reads as 0 but still counts the read, so a case that expects no pass
        // also notices a stray look at the clock.
        const uint32_t value = readings.empty() ? 0 : readings[reads < readings.size() ? reads : readings.size() - 1];
        ++reads;
        return value;
    }
};

struct RotationCase {
    const char* name;
    double budget;
    uint32_t startPass;
    std::vector<uint32_t> clock;  // the start reading, then one per pass
    int passesRun;                // budget checks made by the passes
    // A pass that overruns still counts as done, so the next frame starts after it; after pass 6
    // comes 0.
    uint32_t nextPass;
};

class PassRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(PassRotation, RunsThePassesTheBudgetAllows) {
    const RotationCase& c = GetParam();
    ScriptedClock clock{c.clock};
    CollisionManager manager;
    manager.SetClock([&clock] { return clock.Read(); });
    manager.passIndex = c.startPass;
    manager.Run(true, c.budget);
    // Run reads the clock once for the start and each pass reads it once more, so the passes are
    // the reads less one. With no reads at all nothing ran, and the guard avoids -1.
    const int passes = clock.reads == 0 ? 0 : static_cast<int>(clock.reads) - 1;
    EXPECT_EQ(passes, c.passesRun);
    EXPECT_EQ(manager.passIndex, c.nextPass);
    // The budget is stored even when it is too small for any pass to run.
    EXPECT_EQ(manager.budgetMs, c.budget);
}

// OverrunAfterThreePasses starts at pass 5: passes 5 and 6 end at 10 and 20 ms, pass 0 at 150,
// over the budget of 100, so pass 1 is next. In ClockWrapsMidFrame the elapsed times are 15, 32
// and 112 ms although the counter passes zero, so the third pass is the last. Time equal to the
// budget is not yet an overrun, and a frame stops after seven passes however much time is left.
INSTANTIATE_TEST_SUITE_P(
    Budgets, PassRotation,
    ::testing::Values(
        RotationCase{"StoppedWorld", 0.0, 3, {}, 0, 3},
        RotationCase{"BelowTheSmallestBudget", 0.000009, 5, {}, 0, 5},
        RotationCase{"SmallestBudgetRunsAPass", 0.00001, 2, {1000, 1001}, 1, 3},
        RotationCase{"PlentyOfTimeRunsAllSeven", 100.0, 4, {50, 50, 51, 52, 53, 54, 55, 56}, 7, 4},
        RotationCase{"FirstPassOverruns", 100.0, 0, {0, 101}, 1, 1},
        RotationCase{"OverrunAfterThreePasses", 100.0, 5, {0, 10, 20, 150}, 3, 1},
        RotationCase{"ElapsedEqualToBudgetGoesOn", 100.0, 0, {0, 100, 100, 100, 100, 100, 100, 100}, 7, 0},
        RotationCase{"ClockWrapsMidFrame", 100.0, 6, {0xFFFFFFF0u, 0xFFFFFFFFu, 0x10u, 0x60u}, 3, 2},
        RotationCase{"LastPassOfTheRotationOverruns", 5.0, 6, {7, 13}, 1, 0}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return std::string(info.param.name); });

TEST(PassRotationFrames, EveryPassGetsItsTurnAcrossSlowFrames) {
    // Every pass overruns: one pass a frame, in order, wrapping after 6.
    uint32_t now = 0;
    CollisionManager manager;
    // Each read moves the time on by 60 ms, so the first check after the start reading is already
    // past the budget of 50.
    manager.SetClock([&now] {
        const uint32_t value = now;
        now += 60;
        return value;
    });
    std::vector<uint32_t> firsts;
    for (int frame = 0; frame < 9; ++frame) {
        firsts.push_back(manager.passIndex);
        manager.Run(true, 50.0);
    }
    EXPECT_EQ(firsts, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 0, 1}));
}

TEST(PassRotationFrames, PausedWorldResumesWhereItStopped) {
    uint32_t now = 0;
    CollisionManager manager;
    manager.SetClock([&now] { return now += 200; });
    manager.Run(true, 100.0);  // the first pass overruns
    ASSERT_EQ(manager.passIndex, 1u);
    // A budget of 0 runs no pass and must leave passIndex alone, or the rotation would skip a pass
    // after each pause.
    manager.Run(true, 0.0);
    manager.Run(false, 50.0);  // not stored: the budget stays 0
    EXPECT_EQ(manager.passIndex, 1u);
    EXPECT_EQ(manager.budgetMs, 0.0);
    // The rotation goes on with pass 1, which overruns in turn and leaves 2.
    manager.Run(true, 100.0);
    EXPECT_EQ(manager.passIndex, 2u);
}

struct BudgetCase {
    const char* name;
    bool timed;
    double budget;
    uint32_t start;
    uint32_t now;
    bool timeLeft;
};

class BudgetCheck : public ::testing::TestWithParam<BudgetCase> {};

// Elapsed time is now - start as a signed 32-bit difference. AcrossTheWrap gives 0x32 - 0xFFFFFFCE
// = 100, equal to its budget and so still in time. ClockBehindStart gives -10, below a budget of
// 0; read as unsigned it would be over four billion and count as spent.
TEST_P(BudgetCheck, ComparesSignedElapsedTime) {
    const BudgetCase& c = GetParam();
    CollisionManager manager;
    const uint32_t now = c.now;
    manager.SetClock([now] { return now; });
    // Run is not called here, so the test sets the three values that the check compares with the
    // clock.
    manager.timed = c.timed;
    manager.budgetMs = c.budget;
    manager.startMs = c.start;
    EXPECT_EQ(manager.CheckBudget(), c.timeLeft);
    // The spare pass and the budget pass report the same.
    EXPECT_EQ(manager.RunPass(1), c.timeLeft);
    EXPECT_EQ(manager.RunPass(6), c.timeLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Elapsed, BudgetCheck,
    ::testing::Values(BudgetCase{"Within", true, 100.0, 1000, 1050, true},
                      BudgetCase{"Equal", true, 100.0, 1000, 1100, true},
                      BudgetCase{"Over", true, 100.0, 1000, 1101, false},
                      BudgetCase{"FractionalBudget", true, 0.5, 1000, 1001, false},
                      BudgetCase{"AcrossTheWrap", true, 100.0, 0xFFFFFFCEu, 0x32u, true},
                      BudgetCase{"OverAcrossTheWrap", true, 10.0, 0xFFFFFFCEu, 0x32u, false},
                      BudgetCase{"ClockBehindStart", true, 0.0, 1000, 990, true},
                      BudgetCase{"UntimedNeverSpent", false, 1.0, 0, 100000, true}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST(PassRotationFrames, PassIndicesOutsideTheRotationDoNothing) {
    int reads = 0;
    CollisionManager manager;
    manager.SetClock([&reads] {
        ++reads;
        return 0u;
    });
    // Valid passes are 0 to 6. The cases take the first index past the end, a negative one and a
    // distant one; each must return false before the clock is read.
    for (int index : {7, -1, 100}) EXPECT_FALSE(manager.RunPass(index)) << index;
    EXPECT_EQ(reads, 0);
}

}  // namespace
