// GameSpeed.h — the game shown slower for a player who needs more time: 50 % to 100 % of
// its speed, in steps of 10. The rules never know: a slower game runs the very same steps
// (one a frame, each the same), only fewer of them a second, and the start-up clock the
// title and the intro read runs at the same slower rate, so that they show the same
// frames too. A run made below 100 % says so (its recording's header, its run link and
// its verdict: "assisted (70 % speed)").
//
// The desktop window paces its frames with stepsPerSecond(speed) and reads its start-up
// clock through a ScaledClock; the page will do the same on its animation frames.
#pragma once

#include <cstdint>
#include <string>

#include "game/Frame.h"

namespace quill {

constexpr int kFullSpeed = 100;
constexpr int kSlowestSpeed = 50;
constexpr int kSpeedStep = 10;

// 50, 60, 70, 80, 90 or 100.
constexpr bool isGameSpeed(int percent) {
    return percent >= kSlowestSpeed && percent <= kFullSpeed && percent % kSpeedStep == 0;
}

// The steps a second at `percent` of the game's speed (a whole number at every speed:
// 60, 72, 84, 96, 108, 120).
constexpr unsigned stepsPerSecond(int percent) {
    return static_cast<unsigned>(static_cast<int>(kFrameRate) * percent / kFullSpeed);
}
static_assert(stepsPerSecond(70) * kFullSpeed == kFrameRate * 70, "every speed is a whole number of steps");

// "assisted (70 % speed)", the words a run made below full speed is marked with; "" at
// full speed.
inline std::string assistedWords(int percent) {
    if (percent >= kFullSpeed) return "";
    return "assisted (" + std::to_string(percent) + " % speed)";
}

// A clock that runs at a given percent of the wall clock's rate, and not at all while
// stopped (the desktop's settings overlay is open). Pure arithmetic on nanoseconds: the
// caller reads the wall clock.
class ScaledClock {
public:
    // Starts at 0 at wall time `now`.
    void start(std::int64_t now) {
        base_ = 0;
        since_ = now;
    }
    // From `now` on, the clock runs at `percent` (0 stops it).
    void setRate(std::int64_t now, int percent) {
        base_ = at(now);
        since_ = now;
        percent_ = percent;
    }
    // The clock's reading at wall time `now`, in nanoseconds.
    std::int64_t at(std::int64_t now) const { return base_ + (now - since_) * percent_ / kFullSpeed; }
    int rate() const { return percent_; }

private:
    std::int64_t base_ = 0;
    std::int64_t since_ = 0;
    int percent_ = kFullSpeed;
};

}  // namespace quill
