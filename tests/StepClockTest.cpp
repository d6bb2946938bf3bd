// StepClockTest.cpp — the page's step clock, driven by a fake clock: 120 steps a second
// of wall time at any display rate with no drift, nothing while the page is hidden and no
// burst of catch-up steps after it (or after a stall), one step at once on a start.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/StepClock.h"

namespace quill {
namespace {

constexpr std::int64_t kSecond = StepClock::kSecond;
constexpr std::int64_t kStart = 7 * kSecond + 321;  // an arbitrary clock reading

// The time, after an anchor, at which step k falls due (whole nanoseconds, rounded up).
constexpr std::int64_t stepTime(std::int64_t k) { return (k * kSecond + 119) / 120; }

// Runs `frames` animation frames `interval` ns apart; returns the steps run in all and the
// most run in one frame.
struct Stepped {
    long steps = 0;
    int most = 0;
};
Stepped animate(StepClock& clock, std::int64_t from, long frames, std::int64_t interval) {
    Stepped run;
    for (long k = 0; k < frames; ++k) {
        const int n = clock.due(from + k * interval);
        run.steps += n;
        if (n > run.most) run.most = n;
    }
    return run;
}

TEST(StepClock, Runs120StepsASecondOfWallTimeAtAnyDisplayRate) {
    struct Case {
        unsigned hz;
        int most;  // steps in one frame at most
    };
    for (const Case c : {Case{60, 2}, Case{120, 1}, Case{144, 1}, Case{75, 2}, Case{30, 4}}) {
        StepClock clock;
        // 60 s of frames: the exact interval of a display of that rate, rounded down.
        const long frames = 60L * c.hz;
        const Stepped run = animate(clock, kStart, frames + 1, kSecond / c.hz);
        // The first frame's step, then one per 1/120 s: no drift over a minute.
        EXPECT_NEAR(run.steps, 1 + 60 * 120, 1) << c.hz << " Hz";
        EXPECT_EQ(run.most, c.most) << c.hz << " Hz";
        EXPECT_EQ(clock.skips(), 0) << c.hz << " Hz";
    }
}

TEST(StepClock, UnevenFramesStillGiveTheRateOverTime) {
    StepClock clock;
    long steps = clock.due(kStart);
    std::int64_t t = kStart;
    const std::int64_t gaps[] = {3'000'000, 17'000'000, 9'000'000, 1'000'000, 25'000'000};
    for (int k = 0; k < 1000; ++k) {
        t += gaps[k % 5];
        steps += clock.due(t);
    }
    // 11 ms on average: 1000 frames are 11 s, 1320 steps.
    EXPECT_EQ(steps, 1 + (t - kStart) * 120 / kSecond);
}

TEST(StepClock, AHiddenPageRunsNoCatchUpSteps) {
    StepClock clock;
    animate(clock, kStart, 60, kSecond / 60);  // a second at 60 Hz
    clock.stop();
    EXPECT_FALSE(clock.running());
    // Animation frames that still come while the page is being hidden run nothing.
    EXPECT_EQ(clock.due(kStart + kSecond + kSecond / 60), 0);
    EXPECT_EQ(clock.due(kStart + 5 * kSecond), 0);
    // Shown again ten seconds later: one step at once, then the rate again.
    clock.start();
    const std::int64_t back = kStart + 11 * kSecond;
    EXPECT_EQ(clock.due(back), 1);
    EXPECT_EQ(clock.due(back + stepTime(1)), 1);
    EXPECT_EQ(clock.due(back + stepTime(1) + kSecond / 240), 0);
    EXPECT_EQ(clock.skips(), 0);
}

TEST(StepClock, AStallDropsItsBacklogInsteadOfABurst) {
    StepClock clock(120, 8);
    clock.due(kStart);
    // 8 steps due: run them all; 9 due: a stall, one step and the grid moves.
    EXPECT_EQ(clock.due(kStart + stepTime(8)), 8);
    EXPECT_EQ(clock.skips(), 0);
    const std::int64_t stall = kStart + stepTime(17);
    EXPECT_EQ(clock.due(stall), 1);
    EXPECT_EQ(clock.skips(), 1);
    EXPECT_EQ(clock.due(stall + stepTime(1) - 1), 0);
    EXPECT_EQ(clock.due(stall + stepTime(1)), 1);
}

}  // namespace
}  // namespace quill
