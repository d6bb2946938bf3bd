// Solver.h — searches the game's own simulation for an input script that finishes one
// level: Vodiv uses the action item, touches the goal marker, and the fade leads into
// the next level (or, after level 5, the ending). Made to run live in a level editor
// (in a browser's worker as well as natively): the level file comes as its numbers, a
// progress callback may cancel the search, and the answer is one line for people.
//
// Before searching, a reach analysis over the room's tiles proves the plain impossible
// cases: an item of a type that does nothing, or no place Vodiv can reach that brings
// him within reach of the item or of the goal marker. It over-estimates where he can be
// (never forgets a place he can truly reach), so "cannot be finished" is only said when
// it is so.
//
// The search runs the very Game the player plays, stepped from FrameInputs of its own,
// over "macro-steps": a choice of held keys (Left or Right or neither, Space or not, X
// or not) kept for a few frames. It is best-first on frames spent plus an estimate of
// the frames still needed, read from a map of the same reach model; two states are
// merged only when every field that can change what happens next is equal (keeping the
// shorter line to it), and states that differ from one already seen only in small
// details wait behind the others rather than being dropped. Its bound counts states,
// never seconds, so the same level gives the same answer on every machine, with one
// thread or two.
#pragma once

#include <functional>
#include <string>

#include "sim/Script.h"
#include "world/LevelFile.h"

namespace quill::levels {

struct SolveOptions {
    int macroFrames = 8;         // frames a choice of keys is held
    long maxStates = 300000;     // distinct states kept before the search gives up
    float weight = 1.5f;         // how strongly the estimate of what remains counts
    long refineStates = 40000;   // states searched on, after the first way through, for a shorter one
    float refineWeight = 0.9f;   // the estimate's weight while they are
    // Threads that simulate successors: 0 as many as pay (two where the build has
    // threads and the machine a core to spare, else one), 1 only the calling thread.
    // The answer never depends on it.
    int threads = 0;
    // Called with the number of states kept so far, every `progressEvery` states;
    // returning false cancels the search.
    long progressEvery = 4096;
    std::function<bool(long states)> progress;
};

enum class Outcome {
    Finished,          // a script finishes the level, confirmed by a fresh replay
    CannotBeFinished,  // proven: `reason` says why
    NoRouteFound,      // the search stopped at its bound (or ran out of states) without a way
    Cancelled,         // the progress callback asked the search to stop
};

struct SolveResult {
    int level = 0;
    Outcome outcome = Outcome::NoRouteFound;
    bool solved = false;         // outcome is Finished
    Script script;               // from the level's start, as `quillibrant-sim --start-level`
    long frames = 0;             // frames until the next level's first frame (or the ending)
    bool verified = false;       // a fresh replay of `script` finished the level in `frames`
    std::string reason;          // why it cannot be finished (CannotBeFinished only)

    // What the search did (figures only: none of them changes the answer).
    long states = 0;             // distinct states kept
    long expanded = 0;           // states whose successors were tried
    long simulatedFrames = 0;    // game frames stepped by the search
    int threads = 1;             // threads that simulated
    double seconds = 0;          // time taken, measured for the figures, never a bound
};

// Searches level `level` (1..5) of the level file whose numbers are `file`, started as
// `quillibrant-sim --start-level level` starts it.
SolveResult solveLevel(int level, const LevelNumbers& file, const SolveOptions& options = {});

// The one line the tools and the editor show for a result:
//   "Can be finished in N frames (S.SS s)"   N frames, S.SS = N / 120
//   "Cannot be finished: REASON"
//   "No route found: searched K states"
//   "Search cancelled after K states"
std::string verdict(const SolveResult& result);

// What the search did, for people and benchmarks: states, expansions, frames stepped,
// threads and time.
std::string searchFigures(const SolveResult& result);

// Replays `script` from the start of `level` in a fresh Simulation and returns the frame
// on which the level was left (levelNumber past `level`, or the ending), or -1 if it
// was not left within `frameLimit` frames. Used to check the solver's scripts.
long replayLevel(const Script& script, int level, const LevelNumbers& file, long frameLimit);

}  // namespace quill::levels
