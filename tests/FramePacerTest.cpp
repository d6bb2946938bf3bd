// FramePacerTest.cpp — the display step's deadline arithmetic, driven by a fake clock:
// steady frames land exactly on the 1/120 s grid with no drift, a late frame moves the
// grid instead of rushing the frames after it, a frame only slightly late keeps the grid,
// a frame a few milliseconds late now and then keeps the exact rate, and a rate of 0
// means no limit. Behaviour only: nothing here sleeps or measures time.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/FramePacer.h"

namespace quill {
namespace {

constexpr std::int64_t kSecond = FramePacer::kSecond;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStart = 5 * kSecond + 123;  // an arbitrary clock reading

// Grid point k of a grid anchored at `anchor`: exact, rounded down to the nanosecond.
std::int64_t gridPoint(std::int64_t anchor, std::int64_t k, std::int64_t rate) {
    return anchor + k * kSecond / rate;
}

// Plays `frames` frames against the pacer with a fake clock: frame 0 is ready at
// kStart, and frame k is ready `work(k)` nanoseconds after frame k - 1 was shown (the
// game's simulation and drawing). Returns the times at which the frames were shown.
std::vector<std::int64_t> showFrames(FramePacer& pacer, int frames,
                                     const std::function<std::int64_t(int)>& work) {
    std::vector<std::int64_t> shown;
    shown.reserve(static_cast<std::size_t>(frames));
    std::int64_t now = kStart;
    for (int k = 0; k < frames; ++k) {
        if (k > 0) now = shown.back() + work(k);
        const std::int64_t at = pacer.showAt(now);
        EXPECT_GE(at, now) << "frame " << k << " shown before it was ready";
        shown.push_back(at);
    }
    return shown;
}

// The work of frames at 120 Hz of which one, frame `lateFrame`, is ready `late` after
// its deadline; the others take 2 ms.
std::function<std::int64_t(int)> oneLateFrame(int lateFrame, std::int64_t late) {
    return [=](int k) {
        if (k == lateFrame) return gridPoint(kStart, lateFrame, 120) + late - gridPoint(kStart, lateFrame - 1, 120);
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

TEST(FramePacer, SteadyFramesHitTheGridExactlyWithNoDrift) {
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
        FramePacer pacer(c.rate);
        // 1000 seconds of frames: 120 000 intervals at 120 per second.
        const int frames = static_cast<int>(1000 * c.rate) + 1;
        const std::vector<std::int64_t> shown = showFrames(pacer, frames, c.work);
        int offGrid = 0;
        for (int k = 0; k < frames; ++k)
            if (shown[static_cast<std::size_t>(k)] != gridPoint(kStart, k, c.rate)) ++offGrid;
        EXPECT_EQ(offGrid, 0);
        // No drift: exactly 1000 s for 1000 * rate intervals, so the mean is exactly 1 / rate.
        EXPECT_EQ(shown.back() - shown.front(), 1000 * kSecond);
        for (std::size_t k = 1; k < shown.size(); ++k) {
            const std::int64_t interval = shown[k] - shown[k - 1];
            ASSERT_TRUE(interval == kSecond / c.rate || interval == kSecond / c.rate + 1)
                << "interval " << interval << " before frame " << k;
        }
        EXPECT_EQ(pacer.reanchors(), 0);
    }
}

TEST(FramePacer, LateFrameMovesTheGridAndTheNextFramesAreNotRushed) {
    constexpr int kLateFrame = 10;
    // How much later than its deadline the late frame is ready.
    const std::int64_t lateness[] = {FramePacer::kDefaultLateTolerance + 1, 5 * kMs, 30 * kMs,
                                     kSecond};
    for (const std::int64_t late : lateness) {
        SCOPED_TRACE("late by " + std::to_string(late) + " ns");
        FramePacer pacer(120);
        const std::vector<std::int64_t> shown = showFrames(pacer, 200, oneLateFrame(kLateFrame, late));
        const std::int64_t lateShown = gridPoint(kStart, kLateFrame, 120) + late;
        // The late frame is shown as soon as it is ready ...
        EXPECT_EQ(shown[kLateFrame], lateShown);
        // ... and the frames after it keep full frame times on a grid anchored there:
        // no burst of short frames to make up for the lost time.
        for (int j = 1; kLateFrame + j < 200; ++j)
            ASSERT_EQ(shown[static_cast<std::size_t>(kLateFrame + j)], gridPoint(lateShown, j, 120))
                << "frame " << kLateFrame + j;
        EXPECT_EQ(pacer.reanchors(), 1);
    }
}

TEST(FramePacer, SlightlyLateFrameWithinTheToleranceKeepsTheGrid) {
    constexpr int kLateFrame = 10;
    const std::int64_t lateness[] = {0, 1, 500'000, 2'500'000, FramePacer::kDefaultLateTolerance};
    for (const std::int64_t late : lateness) {
        SCOPED_TRACE("late by " + std::to_string(late) + " ns");
        FramePacer pacer(120);
        const std::vector<std::int64_t> shown = showFrames(pacer, 100, oneLateFrame(kLateFrame, late));
        EXPECT_EQ(shown[kLateFrame], gridPoint(kStart, kLateFrame, 120) + late);
        // Every other frame is on the original grid: the next one comes a little sooner.
        for (int k = 0; k < 100; ++k) {
            if (k != kLateFrame) {
                ASSERT_EQ(shown[static_cast<std::size_t>(k)], gridPoint(kStart, k, 120)) << "frame " << k;
            }
        }
        EXPECT_EQ(pacer.reanchors(), 0);
    }
}

TEST(FramePacer, FramesOftenAFewMillisecondsLateKeepTheExactRate) {
    // A busy machine: every seventh frame is ready 3 ms after its deadline (a late wake-up
    // or a slow swap). The grid stays, so 1000 s of frames still take exactly 1000 s.
    FramePacer pacer(120);
    const auto work = [](int k) {
        const std::int64_t deadline = gridPoint(kStart, k, 120), previous = gridPoint(kStart, k - 1, 120);
        return k % 7 == 0 ? deadline + 3 * kMs - previous : 2 * kMs;
    };
    const std::vector<std::int64_t> shown = showFrames(pacer, 120'001, work);
    EXPECT_EQ(shown.back() - shown.front(), 1000 * kSecond);
    EXPECT_EQ(pacer.reanchors(), 0);
}

TEST(FramePacer, SustainedSlowFramesRunAtTheirOwnPaceWithoutBursts) {
    // Every frame takes 12 ms: faster than that is impossible, and no frame is shown
    // sooner than 12 ms after the one before it.
    FramePacer pacer(120);
    const std::vector<std::int64_t> shown = showFrames(pacer, 1000, [](int) { return 12 * kMs; });
    for (std::size_t k = 1; k < shown.size(); ++k) ASSERT_EQ(shown[k] - shown[k - 1], 12 * kMs);
    // 3.7 ms late is within the tolerance, 7.3 ms is not: the grid moves every other frame.
    EXPECT_EQ(pacer.reanchors(), 499);
}

TEST(FramePacer, RateZeroMeansNoLimit) {
    FramePacer pacer(0);
    const std::int64_t readings[] = {kStart, kStart, kStart + 1, kStart + 5 * kMs, kStart + kSecond};
    for (const std::int64_t now : readings) EXPECT_EQ(pacer.showAt(now), now);
    EXPECT_EQ(pacer.reanchors(), 0);
}

TEST(FramePacer, FirstFrameIsShownAtOnceAndAnchorsTheGrid) {
    FramePacer pacer(120);
    EXPECT_EQ(pacer.showAt(kStart), kStart);
    EXPECT_EQ(pacer.showAt(kStart + kMs), gridPoint(kStart, 1, 120));
    EXPECT_EQ(pacer.showAt(gridPoint(kStart, 1, 120)), gridPoint(kStart, 2, 120));
    EXPECT_EQ(pacer.reanchors(), 0);
}

}  // namespace
}  // namespace quill
