// FramePacer.h — when to show the next frame, so that the long-run rate is exactly the
// frame rate asked for.
//
// Deadlines lie on a grid: anchor + k / rate seconds, computed from the anchor each
// time so that no rounding accumulates. A frame that is ready early waits for its
// deadline; a frame that is late by more than `lateTolerance` re-anchors the grid at the
// moment it is shown, so that the frames after it are not rushed to catch up. A frame
// late by no more than the tolerance is shown at once and the grid stays where it was.
//
// The wait before a deadline is a sleep followed by a watch of the clock: the kernel
// wakes a sleeper late, by a few microseconds on an idle machine and by milliseconds
// when another program keeps the cores busy. The pacer remembers how late recent sleeps
// woke and stops sleeping that much earlier (within bounds), so that the clock watch
// covers the lateness; when the machine calms down the margin shrinks back, so an idle
// machine spends almost nothing on watching the clock.
//
// Pure arithmetic on nanoseconds: the platform supplies the clock and does the sleeping.
#pragma once

#include <cstdint>

namespace quill {

class FramePacer {
public:
    static constexpr std::int64_t kSecond = 1'000'000'000;
    static constexpr std::int64_t kDefaultLateTolerance = 1'000'000;  // 1 ms
    // The clock watch before a deadline: at least this long, at most this long.
    static constexpr std::int64_t kMinWakeMargin = 200'000;    // 0.2 ms
    static constexpr std::int64_t kMaxWakeMargin = 2'500'000;  // 2.5 ms
    // Added to the lateness remembered, for the wake that is a little later still.
    static constexpr std::int64_t kWakeReserve = 100'000;  // 0.1 ms

    // A rate of 0 means no limit: every frame is shown at once.
    explicit FramePacer(unsigned framesPerSecond = 120,
                        std::int64_t lateTolerance = kDefaultLateTolerance)
        : rate_(framesPerSecond), lateTolerance_(lateTolerance) {}

    // Called by the platform's display step when a frame is ready to be shown at time
    // `now`: returns the time at which to show it (never before `now`). The first frame
    // is shown at once and anchors the grid.
    std::int64_t showAt(std::int64_t now) {
        if (rate_ == 0) return now;
        if (!started_) {
            started_ = true;
            anchor(now);
            return now;
        }
        ++frames_;
        const std::int64_t deadline = anchor_ + frames_ * kSecond / rate_;
        if (now > deadline + lateTolerance_) {
            anchor(now);
            ++reanchors_;
            return now;
        }
        return deadline > now ? deadline : now;
    }

    // When to stop sleeping before showing a frame at `at`: the rest of the wait watches
    // the clock.
    std::int64_t wakeAt(std::int64_t at) const { return at - wakeMargin(); }
    std::int64_t wakeMargin() const {
        const std::int64_t margin = lateWake_ + kWakeReserve;
        return margin < kMinWakeMargin ? kMinWakeMargin : margin > kMaxWakeMargin ? kMaxWakeMargin : margin;
    }
    // Called after a sleep meant to end at `intended` ended at `woke`. The lateness
    // remembered is the largest recent one, fading by a sixty-fourth each sleep (to
    // half in about 44 sleeps, a third of a second at 120 frames per second).
    void slept(std::int64_t intended, std::int64_t woke) {
        const std::int64_t late = woke > intended ? woke - intended : 0;
        lateWake_ -= lateWake_ / 64;
        if (late > lateWake_) lateWake_ = late;
    }

    // Number of times a late frame has moved the grid (for the benchmarks).
    std::int64_t reanchors() const { return reanchors_; }

private:
    void anchor(std::int64_t now) {
        anchor_ = now;
        frames_ = 0;
    }

    std::int64_t rate_;
    std::int64_t lateTolerance_;
    bool started_ = false;
    std::int64_t anchor_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t reanchors_ = 0;
    std::int64_t lateWake_ = 0;  // how late recent sleeps woke, largest first, fading
};

}  // namespace quill
