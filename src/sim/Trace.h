// Trace.h — the simulator's trace: one JSON object per displayed frame (JSON Lines),
// written from the game state's field list (StateFields.h) and ending with the state's
// hash, so that two runs can be compared line by line.
#pragma once

#include <string>

#include "game/Frame.h"
#include "game/GameState.h"

namespace quill {

// Writes `f` at `out` as printf's "%.9g" spells it (nine significant digits, trailing
// zeros dropped), or "null" when it is not finite; returns the end. `out` needs
// room for kTraceNumberRoom characters.
constexpr int kTraceNumberRoom = 32;
char* formatTraceNumber(char* out, float f);

// Appends the trace line of frame `frame` (one line, no newline) to `out`: the state
// after the frame, the sounds the frame started (`output`) and the music's status as the
// device reports it after the frame.
void appendTraceLine(std::string& out, long frame, const GameState& state, const FrameOutput& output,
                     SoundStatus music);

}  // namespace quill
