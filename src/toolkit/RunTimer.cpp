// RunTimer.cpp — see RunTimer.h.
#include "toolkit/RunTimer.h"

#include <cstdio>

#include "game/Frame.h"

namespace quill {

std::string splitName(int room) { return room == kEndingSplit ? "the ending" : "room " + std::to_string(room); }

std::string framesAndSeconds(long frames) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(frames) / kFrameRate);
    return std::to_string(frames) + " frames (" + seconds + " s)";
}

void RunTimer::frame(long frame, const GameState& s) {
    if (finished_) return;
    if (!started()) {
        // The first frame of play: the room the game is in begins the run.
        if (s.screen == Screen::Play && !s.gameFinished) splits_.push_back({s.levelNumber, frame, stateHash(s)});
        return;
    }
    if (s.gameFinished) {
        splits_.push_back({kEndingSplit, frame, stateHash(s)});
        finished_ = true;
    } else if (s.levelNumber != splits_.back().room) {
        splits_.push_back({s.levelNumber, frame, stateHash(s)});
    }
}

long RunTimer::time(long frame) const {
    if (!started()) return 0;
    return (finished_ ? splits_.back().frame : frame) - splits_.front().frame;
}

}  // namespace quill
