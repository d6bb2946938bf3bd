// FrameClock.h — when the game's steps fall due: 120 a second of wall time, on a grid.
//
// Steps lie on a grid, anchor + k / rate seconds, computed from the anchor each time so
// that no rounding accumulates. The desktop window runs one step a displayed frame and
// asks when to show it (`showAt`); the page runs the steps that are due at each of the
// display's animation frames (`due`: often 2 at 60 Hz, 1 or 0 at 144 Hz) and shows only
// the last one's picture; its grid starts half a step before the frame that starts it, so
// that frames, which come at a steady rate give or take a few milliseconds, fall midway
// between step times and each runs as many steps as the others. One rule keeps both from
// rushing: a step whose time passed more than `lateTolerance` ago is late, and a late step
// runs alone at once and moves the grid to itself, so time is dropped rather than made up
// in a burst. The window's tolerance is
// half a frame (a frame a few milliseconds late keeps the grid); the page's covers an
// animation frame of a slow display. Stopping the clock (a hidden page) runs nothing until
// it is started again, and the first call after that starts the grid afresh.
// Pure arithmetic on nanoseconds: the platform supplies the time and does any sleeping.
#pragma once

#include <cstdint>

#include "game/Frame.h"

namespace quill {

class FrameClock {
public:
    static constexpr std::int64_t kSecond = 1'000'000'000;
    // One step a displayed frame: a frame up to half a frame late is still on the grid,
    // and the next one comes that much sooner, so that the long-run rate stays exact.
    static constexpr std::int64_t kDisplayTolerance = 4'000'000;  // 4 ms
    // Several steps an animation frame: a display as slow as 16 Hz still keeps the grid.
    static constexpr std::int64_t kAnimationTolerance = 62'500'000;  // 62.5 ms, 7.5 steps

    // A rate of 0 means no limit: every frame is shown at once.
    explicit FrameClock(unsigned stepsPerSecond = kFrameRate, std::int64_t lateTolerance = kDisplayTolerance)
        : rate_(stepsPerSecond), lateTolerance_(lateTolerance) {}

    // One step a displayed frame: called when the frame is ready at time `now`, returns
    // when to show it (never before `now`). The first frame is shown at once and anchors
    // the grid.
    std::int64_t showAt(std::int64_t now) {
        if (rate_ == 0 || stopped_) return now;
        if (!running_) {
            start(now);
            return now;
        }
        ++steps_;
        const std::int64_t deadline = stepTime(steps_);
        if (now > deadline + lateTolerance_) return late(now);
        return deadline > now ? deadline : now;
    }

    // Steps run as they fall due: called at time `now`, returns how many to run now. The
    // first call after a start runs one step at once and anchors the grid half a step
    // before `now` (a frame a little early or late still runs the steps the others do);
    // so does a late step.
    int due(std::int64_t now) {
        if (stopped_) return 0;
        if (!running_) {
            start(now - halfStep());
            return 1;
        }
        if (rate_ == 0) return 1;
        const std::int64_t reached = (now - anchor_) * rate_ / kSecond;
        if (reached <= steps_) return 0;
        if (now > stepTime(steps_ + 1) + lateTolerance_) {
            late(now - halfStep());
            return 1;
        }
        const std::int64_t steps = reached - steps_;
        steps_ = reached;
        return static_cast<int>(steps);
    }

    // No time passes for the game (a hidden page) until `start`.
    void stop() {
        stopped_ = true;
        running_ = false;
    }
    // Time passes again: the next call runs a step at once.
    void start() { stopped_ = false; }
    bool running() const { return running_; }
    // How many times a late step moved the grid (for the benchmarks).
    long skips() const { return skips_; }

private:
    std::int64_t stepTime(std::int64_t k) const { return anchor_ + k * kSecond / rate_; }
    std::int64_t halfStep() const { return rate_ == 0 ? 0 : kSecond / rate_ / 2; }
    void start(std::int64_t now) {
        running_ = true;
        anchor_ = now;
        steps_ = 0;
    }
    std::int64_t late(std::int64_t now) {
        start(now);
        ++skips_;
        return now;
    }

    std::int64_t rate_;
    std::int64_t lateTolerance_;
    bool stopped_ = false;
    bool running_ = false;
    std::int64_t anchor_ = 0;
    std::int64_t steps_ = 0;  // steps run since the anchor, the anchor's own not counted
    long skips_ = 0;
};

}  // namespace quill
