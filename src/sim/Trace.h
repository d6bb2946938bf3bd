// Trace.h — the simulator's trace: one JSON object per displayed frame (JSON Lines),
// written from the game state's field list (StateFields.h) and ending with the state's
// hash, so that two runs can be compared line by line.
#pragma once

#include <string>
#include <vector>

#include "game/GameState.h"
#include "platform/Platform.h"

namespace quill {

class Simulation;

// What a frame sent out besides its state: the sounds it started, in order, and the
// music's status after it.
struct FrameOutput {
    const std::vector<SoundId>& soundsStarted;
    SoundStatus music;
};

// Writes `f` at `out` as printf's "%.9g" spells it (nine significant digits, trailing
// zeros dropped), or "null" when it is not finite; returns the end. `out` needs
// room for kTraceNumberRoom characters.
constexpr int kTraceNumberRoom = 32;
char* formatTraceNumber(char* out, float f);

// Appends the trace line of frame `frame` (one line, no newline) to `out`.
void appendTraceLine(std::string& out, long frame, const GameState& state, const FrameOutput& output);

// Appends the trace line of the frame the simulation has just displayed (no newline).
void appendTraceLine(std::string& out, const Simulation& sim);

// The trace line of the frame the simulation has just displayed.
std::string traceLine(const Simulation& sim);

}  // namespace quill
