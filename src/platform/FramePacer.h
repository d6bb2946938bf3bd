// FramePacer.h — when to show the next frame, so that the long-run rate is exactly the
// frame rate asked for.
//
// Deadlines lie on a grid: anchor + k / rate seconds, computed from the anchor each
// time so that no rounding accumulates. A frame that is ready early waits for its
// deadline; a frame that is late by more than `lateTolerance` re-anchors the grid at the
// moment it is shown, so that the frames after it are not rushed to catch up. A frame
// late by no more than the tolerance is shown at once and the grid stays where it was.
// Pure arithmetic on nanoseconds: the platform supplies the clock and does the sleeping.
#pragma once

#include <cstdint>

namespace quill {

class FramePacer {
public:
    static constexpr std::int64_t kSecond = 1'000'000'000;
    // Half a frame at 120 per second: a frame this late is still on the grid, and the next
    // one comes that much sooner, so that the long-run rate stays exact on a machine where
    // a wake-up or a swap is now and then a few milliseconds late.
    static constexpr std::int64_t kDefaultLateTolerance = 4'000'000;  // 4 ms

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
};

}  // namespace quill
