// Route.h — what the solver's parts share about a line of play: the keys of a step as
// bits, the frame input that holds them, a route as steps of held keys and its script,
// and the test that a level has been left. Used by the search, the refinement and the
// solver's replays.
#pragma once

#include <cstdint>
#include <vector>

#include "game/Frame.h"
#include "game/GameState.h"
#include "sim/Script.h"

namespace quill::levels {

// Held keys of one step, as bits.
constexpr unsigned kLeft = 1, kRight = 2, kSpace = 4, kAction = 8;
constexpr unsigned kAllKeys = kLeft | kRight | kSpace | kAction;

// One step of a route: these keys held for this many frames.
struct Step {
    unsigned keys = 0;
    int frames = 0;
    bool operator==(const Step& o) const { return keys == o.keys && frames == o.frames; }
};
using Route = std::vector<Step>;

// The input of one frame of a step: its keys held, no event, the music as it plays.
FrameInput holding(unsigned keys, SoundStatus music);

// The script that plays a route from the level's start: a press and a release where the
// held keys change, frames in between (steps of no frames are left out).
Script scriptOf(const Route& route);

// The frames a route plays in all.
long framesOf(const Route& route);

// Level `level` has been left: the next level began, or the ending.
inline bool levelLeft(const GameState& g, int level) { return g.levelNumber != level || g.gameFinished; }

}  // namespace quill::levels
