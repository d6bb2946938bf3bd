// StepClock.h — how many fixed steps of the game are due at each animation frame of a
// display whose rate is not the game's (60, 120 or 144 Hz, or uneven).
//
// The game steps 120 times per second of wall time. Steps lie on a grid, anchor + k / rate,
// computed from the anchor each time so that no rounding accumulates; each animation
// frame runs the steps whose time has come (often 2 at 60 Hz, 1 or 0 at 144 Hz) and
// shows only the last one's picture. A frame that finds more than `maxSteps` due (the
// machine stalled) runs one step and moves the grid to itself, rather than running a
// burst of catch-up steps. Hiding the page stops the clock (`stop`): no steps are due
// until it is shown again (`start`), and the first frame after that starts the grid
// afresh. Pure arithmetic on nanoseconds: the web platform supplies the time.
#pragma once

#include <cstdint>

namespace quill {

class StepClock {
public:
    static constexpr std::int64_t kSecond = 1'000'000'000;

    explicit StepClock(unsigned stepsPerSecond = 120, int maxSteps = 8)
        : rate_(stepsPerSecond), maxSteps_(maxSteps) {}

    // Called once per animation frame at time `now`: the number of steps to run now.
    // The first frame after a start runs one step at once and anchors the grid.
    int due(std::int64_t now) {
        if (stopped_) return 0;
        if (!running_) {
            running_ = true;
            anchor(now);
            return 1;
        }
        const std::int64_t reached = (now - anchor_) * rate_ / kSecond;
        const std::int64_t steps = reached - steps_;
        if (steps <= 0) return 0;
        if (steps > maxSteps_) {
            anchor(now);
            ++skips_;
            return 1;
        }
        steps_ = reached;
        return static_cast<int>(steps);
    }

    // The page was hidden: no time passes for the game until `start`.
    void stop() {
        stopped_ = true;
        running_ = false;
    }
    // The page is shown again: the next frame runs a step at once.
    void start() { stopped_ = false; }
    bool running() const { return running_; }
    // How many times a backlog was dropped (for the benchmarks).
    long skips() const { return skips_; }

private:
    void anchor(std::int64_t now) {
        anchor_ = now;
        steps_ = 0;
    }

    std::int64_t rate_;
    int maxSteps_;
    bool stopped_ = false;
    bool running_ = false;
    std::int64_t anchor_ = 0;
    std::int64_t steps_ = 0;
    long skips_ = 0;
};

}  // namespace quill
