// FrameClockTest.cpp — the one clock of the game's steps, driven by a fake clock, in both
// of its uses. One step a displayed frame (showAt, the window): steady frames land
// exactly on the 1/120 s grid with no drift, a late frame moves the grid instead of
// rushing the frames after it, a frame only slightly late keeps the grid, a frame a few
// milliseconds late now and then keeps the exact rate, and a rate of 0 means no limit.
// The steps due at each animation frame (due, the page): 120 steps a second of wall time
// at any display rate with no drift, frames a few milliseconds early or late running as
// many steps as the others, nothing while the page is hidden and no burst of catch-up
// steps after it (or after a stall), one step at once on a start.
// Behaviour only: nothing here sleeps or measures time.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/FrameClock.h"

namespace quill {
namespace {

constexpr std::int64_t kSecond = FrameClock::kSecond;
constexpr std::int64_t kMs = 1'000'000;

// ---------------------------------------------------------------------------------------
// One step a displayed frame: when to show it

constexpr std::int64_t kShowStart = 5 * kSecond + 123;  // an arbitrary clock reading

// Grid point k of a grid anchored at `anchor`: exact, rounded down to the nanosecond.
std::int64_t gridPoint(std::int64_t anchor, std::int64_t k, std::int64_t rate) {
    return anchor + k * kSecond / rate;
}

// Plays `frames` frames against `clock` with a fake time: frame 0 is ready at kShowStart,
// and frame k is ready `work(k)` nanoseconds after frame k - 1 was shown (the game's
// simulation and drawing). Returns the times at which the frames were shown.
std::vector<std::int64_t> showFrames(FrameClock& clock, int frames,
                                     const std::function<std::int64_t(int)>& work) {
    std::vector<std::int64_t> shown;
    shown.reserve(static_cast<std::size_t>(frames));
    std::int64_t now = kShowStart;
    for (int k = 0; k < frames; ++k) {
        if (k > 0) now = shown.back() + work(k);
        const std::int64_t at = clock.showAt(now);
        EXPECT_GE(at, now) << "frame " << k << " shown before it was ready";
        shown.push_back(at);
    }
    return shown;
}

// The work of frames at 120 Hz of which one, frame `lateFrame`, is ready `late` after
// its deadline; the others take 2 ms.
std::function<std::int64_t(int)> oneLateFrame(int lateFrame, std::int64_t late) {
    return [=](int k) {
        if (k == lateFrame)
            return gridPoint(kShowStart, lateFrame, 120) + late - gridPoint(kShowStart, lateFrame - 1, 120);
        return 2 * kMs;
    };
}

// A frame's work time that varies from frame to frame (a fixed pseudo-random sequence).
std::int64_t jitteryWork(int k) {
    const auto h = static_cast<std::uint32_t>(k) * 2654435761u;
    return static_cast<std::int64_t>(h % static_cast<std::uint32_t>(8 * kMs));
}

struct SteadyCase {
    const char* name;
    unsigned rate;
    std::function<std::int64_t(int)> work;
};

TEST(FrameClockShowAt, SteadyFramesHitTheGridExactlyWithNoDrift) {
    const SteadyCase cases[] = {
        {"frames ready at once", 120, [](int) { return std::int64_t{0}; }},
        {"3 ms of work", 120, [](int) { return 3 * kMs; }},
        {"work just under a frame", 120, [](int) { return kSecond / 120 - 1; }},
        {"work varying 0-8 ms", 120, jitteryWork},
        {"60 frames per second", 60, [](int) { return 10 * kMs; }},
        {"a rate that does not divide a second", 7, [](int) { return 100 * kMs; }},
    };
    for (const SteadyCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameClock clock(c.rate);
        // 1000 seconds of frames: 120 000 intervals at 120 per second.
        const int frames = static_cast<int>(1000 * c.rate) + 1;
        const std::vector<std::int64_t> shown = showFrames(clock, frames, c.work);
        int offGrid = 0;
        for (int k = 0; k < frames; ++k)
            if (shown[static_cast<std::size_t>(k)] != gridPoint(kShowStart, k, c.rate)) ++offGrid;
        EXPECT_EQ(offGrid, 0);
        // No drift: exactly 1000 s for 1000 * rate intervals, so the mean is exactly 1 / rate.
        EXPECT_EQ(shown.back() - shown.front(), 1000 * kSecond);
        for (std::size_t k = 1; k < shown.size(); ++k) {
            const std::int64_t interval = shown[k] - shown[k - 1];
            ASSERT_TRUE(interval == kSecond / c.rate || interval == kSecond / c.rate + 1)
                << "interval " << interval << " before frame " << k;
        }
        EXPECT_EQ(clock.skips(), 0);
    }
}

TEST(FrameClockShowAt, LateFrameMovesTheGridAndTheNextFramesAreNotRushed) {
    constexpr int kLateFrame = 10;
    // How much later than its deadline the late frame is ready.
    const std::int64_t lateness[] = {FrameClock::kDisplayTolerance + 1, 5 * kMs, 30 * kMs,
                                     kSecond};
    for (const std::int64_t late : lateness) {
        SCOPED_TRACE("late by " + std::to_string(late) + " ns");
        FrameClock clock(120);
        const std::vector<std::int64_t> shown = showFrames(clock, 200, oneLateFrame(kLateFrame, late));
        const std::int64_t lateShown = gridPoint(kShowStart, kLateFrame, 120) + late;
        // The late frame is shown as soon as it is ready ...
        EXPECT_EQ(shown[kLateFrame], lateShown);
        // ... and the frames after it keep full frame times on a grid anchored there:
        // no burst of short frames to make up for the lost time.
        for (int j = 1; kLateFrame + j < 200; ++j)
            ASSERT_EQ(shown[static_cast<std::size_t>(kLateFrame + j)], gridPoint(lateShown, j, 120))
                << "frame " << kLateFrame + j;
        EXPECT_EQ(clock.skips(), 1);
    }
}

TEST(FrameClockShowAt, SlightlyLateFrameWithinTheToleranceKeepsTheGrid) {
    constexpr int kLateFrame = 10;
    const std::int64_t lateness[] = {0, 1, 500'000, 2'500'000, FrameClock::kDisplayTolerance};
    for (const std::int64_t late : lateness) {
        SCOPED_TRACE("late by " + std::to_string(late) + " ns");
        FrameClock clock(120);
        const std::vector<std::int64_t> shown = showFrames(clock, 100, oneLateFrame(kLateFrame, late));
        EXPECT_EQ(shown[kLateFrame], gridPoint(kShowStart, kLateFrame, 120) + late);
        // Every other frame is on the original grid: the next one comes a little sooner.
        for (int k = 0; k < 100; ++k) {
            if (k != kLateFrame) {
                ASSERT_EQ(shown[static_cast<std::size_t>(k)], gridPoint(kShowStart, k, 120))
                    << "frame " << k;
            }
        }
        EXPECT_EQ(clock.skips(), 0);
    }
}

TEST(FrameClockShowAt, FramesOftenAFewMillisecondsLateKeepTheExactRate) {
    // A busy machine: every seventh frame is ready 3 ms after its deadline (a late wake-up
    // or a slow swap). The grid stays, so 1000 s of frames still take exactly 1000 s.
    FrameClock clock(120);
    const auto work = [](int k) {
        const std::int64_t deadline = gridPoint(kShowStart, k, 120);
        const std::int64_t previous = gridPoint(kShowStart, k - 1, 120);
        return k % 7 == 0 ? deadline + 3 * kMs - previous : 2 * kMs;
    };
    const std::vector<std::int64_t> shown = showFrames(clock, 120'001, work);
    EXPECT_EQ(shown.back() - shown.front(), 1000 * kSecond);
    EXPECT_EQ(clock.skips(), 0);
}

TEST(FrameClockShowAt, SustainedSlowFramesRunAtTheirOwnPaceWithoutBursts) {
    // Every frame takes 12 ms: faster than that is impossible, and no frame is shown
    // sooner than 12 ms after the one before it.
    FrameClock clock(120);
    const std::vector<std::int64_t> shown = showFrames(clock, 1000, [](int) { return 12 * kMs; });
    for (std::size_t k = 1; k < shown.size(); ++k) ASSERT_EQ(shown[k] - shown[k - 1], 12 * kMs);
    // 3.7 ms late is within the tolerance, 7.3 ms is not: the grid moves every other frame.
    EXPECT_EQ(clock.skips(), 499);
}

TEST(FrameClockShowAt, RateZeroMeansNoLimit) {
    FrameClock clock(0);
    const std::int64_t readings[] = {kShowStart, kShowStart, kShowStart + 1, kShowStart + 5 * kMs,
                                     kShowStart + kSecond};
    for (const std::int64_t now : readings) EXPECT_EQ(clock.showAt(now), now);
    EXPECT_EQ(clock.skips(), 0);
}

TEST(FrameClockShowAt, FirstFrameIsShownAtOnceAndAnchorsTheGrid) {
    FrameClock clock(120);
    EXPECT_EQ(clock.showAt(kShowStart), kShowStart);
    EXPECT_EQ(clock.showAt(kShowStart + kMs), gridPoint(kShowStart, 1, 120));
    EXPECT_EQ(clock.showAt(gridPoint(kShowStart, 1, 120)), gridPoint(kShowStart, 2, 120));
    EXPECT_EQ(clock.skips(), 0);
}

// ---------------------------------------------------------------------------------------
// Steps at the display's animation frames: how many are due

// The page's clock: 120 steps a second, a late step only beyond an animation frame of a
// 16 Hz display.
FrameClock animationClock() { return FrameClock(kFrameRate, FrameClock::kAnimationTolerance); }

constexpr std::int64_t kDueStart = 7 * kSecond + 321;  // an arbitrary clock reading

// The time, after an anchor, at which step k falls due (whole nanoseconds, rounded up).
constexpr std::int64_t stepTime(std::int64_t k) { return (k * kSecond + 119) / 120; }
// The page's grid starts half a step before the frame that starts it: after a start at t,
// step k falls due at t + stepTime(k) - kHalfStep.
constexpr std::int64_t kHalfStep = kSecond / 240;

// Runs `frames` animation frames `interval` ns apart; returns the steps run in all and the
// most run in one frame.
struct Stepped {
    long steps = 0;
    int most = 0;
};
Stepped animate(FrameClock& clock, std::int64_t from, long frames, std::int64_t interval) {
    Stepped run;
    for (long k = 0; k < frames; ++k) {
        const int n = clock.due(from + k * interval);
        run.steps += n;
        if (n > run.most) run.most = n;
    }
    return run;
}

TEST(FrameClockDue, Runs120StepsASecondOfWallTimeAtAnyDisplayRate) {
    struct Case {
        unsigned hz;
        int most;  // steps in one frame at most
    };
    for (const Case c : {Case{60, 2}, Case{120, 1}, Case{144, 1}, Case{75, 2}, Case{30, 4}}) {
        FrameClock clock = animationClock();
        // 60 s of frames: the exact interval of a display of that rate, rounded down.
        const long frames = 60L * c.hz;
        const Stepped run = animate(clock, kDueStart, frames + 1, kSecond / c.hz);
        // The first frame's step, then one per 1/120 s: no drift over a minute.
        EXPECT_NEAR(static_cast<double>(run.steps), 1 + 60 * 120, 1) << c.hz << " Hz";
        EXPECT_EQ(run.most, c.most) << c.hz << " Hz";
        EXPECT_EQ(clock.skips(), 0) << c.hz << " Hz";
    }
}

TEST(FrameClockDue, AFrameALittleEarlyOrLateRunsAsManyStepsAsTheOthers) {
    // Animation frames come at the display's rate, each a little after its time (the
    // browser's other work first): up to 3.5 ms either way of the first frame's lateness
    // changes no frame's share of the steps.
    const std::int64_t jitter[] = {0, 3'500'000, -3'500'000, 1'000'000, -2'000'000, 2'500'000, -500'000};
    struct Case {
        unsigned hz;
        int steps;  // every frame's after the first
    };
    for (const Case c : {Case{60, 2}, Case{120, 1}, Case{30, 4}}) {
        FrameClock clock = animationClock();
        EXPECT_EQ(clock.due(kDueStart), 1);
        for (int k = 1; k <= 600; ++k) {
            const std::int64_t t = kDueStart + k * (kSecond / c.hz) + jitter[k % 7];
            EXPECT_EQ(clock.due(t), c.steps) << c.hz << " Hz, frame " << k;
        }
    }
}

TEST(FrameClockDue, UnevenFramesStillGiveTheRateOverTime) {
    FrameClock clock = animationClock();
    long steps = clock.due(kDueStart);
    std::int64_t t = kDueStart;
    const std::int64_t gaps[] = {3'000'000, 17'000'000, 9'000'000, 1'000'000, 25'000'000};
    for (int k = 0; k < 1000; ++k) {
        t += gaps[k % 5];
        steps += clock.due(t);
    }
    // 11 ms on average: 1000 frames are 11 s, 1320 steps.
    EXPECT_EQ(steps, 1 + (t - kDueStart) * 120 / kSecond);
}

TEST(FrameClockDue, AHiddenPageRunsNoCatchUpSteps) {
    FrameClock clock = animationClock();
    animate(clock, kDueStart, 60, kSecond / 60);  // a second at 60 Hz
    clock.stop();
    EXPECT_FALSE(clock.running());
    // Animation frames that still come while the page is being hidden run nothing.
    EXPECT_EQ(clock.due(kDueStart + kSecond + kSecond / 60), 0);
    EXPECT_EQ(clock.due(kDueStart + 5 * kSecond), 0);
    // Shown again ten seconds later: one step at once, then the rate again.
    clock.start();
    const std::int64_t back = kDueStart + 11 * kSecond;
    EXPECT_EQ(clock.due(back), 1);
    EXPECT_EQ(clock.due(back + stepTime(1) - kHalfStep - 1), 0);
    EXPECT_EQ(clock.due(back + stepTime(1) - kHalfStep), 1);
    EXPECT_EQ(clock.due(back + stepTime(2) - kHalfStep - 1), 0);
    EXPECT_EQ(clock.skips(), 0);
}

TEST(FrameClockDue, AStallDropsItsBacklogInsteadOfABurst) {
    FrameClock clock(120, FrameClock::kAnimationTolerance);
    clock.due(kDueStart);
    // 8 steps due, the first of them just 62.5 ms late: run them all. 9 due, the first of
    // them 70.8 ms late (beyond the 62.5 ms): a stall, one step and the grid moves.
    EXPECT_EQ(clock.due(kDueStart + stepTime(8)), 8);
    EXPECT_EQ(clock.skips(), 0);
    const std::int64_t stall = kDueStart + stepTime(17);
    EXPECT_EQ(clock.due(stall), 1);
    EXPECT_EQ(clock.skips(), 1);
    EXPECT_EQ(clock.due(stall + stepTime(1) - kHalfStep - 1), 0);
    EXPECT_EQ(clock.due(stall + stepTime(1) - kHalfStep), 1);
}

}  // namespace
}  // namespace quill
