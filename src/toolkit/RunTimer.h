// RunTimer.h — the speed run's timer, read off the game's state after every frame; it
// never touches the rules. The run's time starts at the first frame of play (in room 1,
// or in the room a game started at) and stops at the first frame of the ending; there is
// a split at each room's first frame and at the ending's, each with the state's hash on
// that frame, so that a run can be checked by playing it again (record/RunLink.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/Rules.h"

namespace quill {

// The ending's place among the splits' rooms.
constexpr int kEndingSplit = kLastLevel + 1;

struct Split {
    int room = 0;            // 1 .. 5: the room's first frame; kEndingSplit: the ending's
    long frame = 0;          // the frame it fell on, counted from the first frame shown (1)
    std::uint64_t hash = 0;  // the state's hash after that frame
    friend bool operator==(const Split& a, const Split& b) {
        return a.room == b.room && a.frame == b.frame && a.hash == b.hash;
    }
};

// "room 3" or "the ending".
std::string splitName(int room);
// Frames as the timer shows them, with seconds at 120 frames a second: "820 frames (6.83 s)".
std::string framesAndSeconds(long frames);

class RunTimer {
public:
    // After every frame shown, from the first (frame 1), with the state after it.
    void frame(long frame, const GameState& state);

    bool started() const { return !splits_.empty(); }
    bool finished() const { return finished_; }
    const std::vector<Split>& splits() const { return splits_; }
    // The run's time at frame `frame`: from its first frame of play, stopped at the ending.
    long time(long frame) const;
    // The time of each split since the run began.
    long splitTime(const Split& split) const { return splits_.empty() ? 0 : split.frame - splits_.front().frame; }

private:
    std::vector<Split> splits_;
    bool finished_ = false;
};

}  // namespace quill
