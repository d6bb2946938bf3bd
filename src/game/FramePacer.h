// FramePacer.h — when to show the next frame, so that the long-run rate is exactly the
// frame rate asked for.
//
// Deadlines lie on a grid: anchor + k / rate seconds, computed from the anchor each
// time so that no rounding accumulates. A frame that is ready early waits for its
// deadline, then is handed to the window (the buffer swap). A frame that runs late by
// more than `lateTolerance` re-anchors the grid, so that the frames after it are not
// rushed to catch up; a frame late by no more than the tolerance is shown at once and
// the grid stays where it was. A frame can run late in two places: the game's own work
// (it is ready after its deadline) or the swap (the picture appears later than the swap
// usually takes, for instance when the renderer or the X server was kept waiting).
// Pure arithmetic on nanoseconds: the platform supplies the clock and does the sleeping.
#pragma once

#include <algorithm>
#include <cstdint>

namespace quill {

class FramePacer {
public:
    static constexpr std::int64_t kSecond = 1'000'000'000;
    static constexpr std::int64_t kDefaultLateTolerance = 1'000'000;  // 1 ms
    // How fast the usual swap time may rise from frame to frame: a lasting change in
    // the swap's cost is learnt within a second or two, while a single slow swap
    // hardly moves it.
    static constexpr std::int64_t kSwapDrift = 10'000;  // 10 us a frame

    // A rate of 0 means no limit: every frame is shown at once.
    explicit FramePacer(unsigned framesPerSecond = 120,
                        std::int64_t lateTolerance = kDefaultLateTolerance)
        : rate_(framesPerSecond), lateTolerance_(lateTolerance) {}

    // Called by the platform's display step when a frame is ready at time `now`:
    // returns the time at which to hand it to the window (never before `now`). The first
    // frame is shown at once and anchors the grid.
    std::int64_t showAt(std::int64_t now) {
        if (rate_ == 0) return now;
        if (!started_) {
            started_ = true;
            anchor(now);
            deadline_ = now;
            return now;
        }
        ++frames_;
        deadline_ = anchor_ + frames_ * kSecond / rate_;
        if (now > deadline_ + lateTolerance_) {
            anchor(now);
            deadline_ = now;
            ++reanchors_;
            return now;
        }
        return std::max(deadline_, now);
    }

    // Called by the display step after the swap: the frame was handed over at `start`
    // and had appeared by `end`. A frame that appeared later than its deadline plus the
    // usual swap time plus the tolerance moves the grid to where its swap would have
    // begun had it taken the usual time.
    void shown(std::int64_t start, std::int64_t end) {
        if (rate_ == 0 || !started_) return;
        const std::int64_t swap = end - start;
        usualSwap_ = swapSeen_ ? std::min(swap, usualSwap_ + kSwapDrift) : swap;
        swapSeen_ = true;
        if (end - usualSwap_ > deadline_ + lateTolerance_) {
            anchor(end - usualSwap_);
            deadline_ = anchor_;
            ++reanchors_;
        }
    }

    // Number of times a late frame has moved the grid (for the benchmarks).
    std::int64_t reanchors() const { return reanchors_; }

private:
    void anchor(std::int64_t at) {
        anchor_ = at;
        frames_ = 0;
    }

    std::int64_t rate_;
    std::int64_t lateTolerance_;
    bool started_ = false;
    std::int64_t anchor_ = 0;
    std::int64_t frames_ = 0;     // frames since the anchor
    std::int64_t deadline_ = 0;   // of the frame being shown
    bool swapSeen_ = false;
    std::int64_t usualSwap_ = 0;  // a running low estimate of the swap's duration
    std::int64_t reanchors_ = 0;
};

}  // namespace quill
