// Solver.h — searches the game's own simulation for an input script that finishes one
// level: Vodiv uses the action item, touches the goal marker, and the fade leads into
// the next level (or, after level 5, the ending). Made to run live in a level editor
// (in a browser's worker as well as natively): the level file comes as its numbers, the
// first way through is reported at once and each shorter one after it, a progress
// callback may cancel the search, and the answer is one line for people.
//
// Its parts, each in a file of its own:
//   Reach      the reach analysis that proves the impossible cases before any search
//   Estimate   the frames a state still needs, for ordering the search
//   SearchState, Crew, Search   the best-first search over held-key macro-steps of the
//              real Game, its states, and its threads
//   Refine     the local search over the route found, frame by frame
// Every route it answers with has been replayed in a fresh Simulation of the whole game.
// Its bounds count states and changes tried, never seconds, so the same level gives the
// same answer on every machine, with one thread or two.
#pragma once

#include <functional>
#include <string>

#include "sim/Script.h"
#include "world/LevelFile.h"

namespace quill::levels {

struct SolveResult;

struct SolveOptions {
    int macroFrames = 8;         // frames a choice of keys is held
    long maxStates = 300000;     // states kept before the search gives up (every grain together)
    float weight = 1.5f;         // how strongly the estimate of what remains counts
    bool refine = true;          // after the first way through, look for shorter ones
    long refineStates = 40000;   // states searched on, after the first way through, for a shorter one
    float refineWeight = 0.9f;   // the estimate's weight while they are
    long refineChanges = 60000;  // changes the local search tries over each route, at most
    long refineKicks = 40000;    // changes it tries in its kicks from the best route
    // Threads that simulate successors: 0 as many as pay (two where the build has
    // threads and the machine a core to spare, else one), 1 only the calling thread.
    // The answer never depends on it.
    int threads = 0;
    // Called with the number of states kept so far, every `progressEvery` states;
    // returning false cancels the search.
    long progressEvery = 4096;
    std::function<bool(long states)> progress;
    // Called with the first route found and then with each shorter one, each already
    // confirmed by a replay (outcome Finished, frames, script, the figures so far);
    // returning false ends the refinement there, with that route the answer.
    std::function<bool(const SolveResult& route)> found;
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

    // What the solver did (figures only: none of them changes the answer).
    long states = 0;             // states the search kept
    long expanded = 0;           // states whose successors were tried
    long simulatedFrames = 0;    // game frames stepped by the search and the refinement
    int grain = 0;               // the finest grain the search came to (0 coarsest .. 3 exact)
    int threads = 1;             // threads that simulated
    long reachSets = 0;          // sets of Vodiv's states the reach analysis followed
    long reachSteps = 0;         // and the steps it took them through
    double reachSeconds = 0;     // time from the start until it was over
    long firstFrames = 0;        // frames of the first way through found
    long firstStates = 0;        // states kept when it was found
    double firstSeconds = 0;     // time until it was (or the verdict, when none was)
    long changesTried = 0;       // changes the local search tried over the route
    long changesKept = 0;        // of which made it shorter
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

// What the solver did, for people and benchmarks: states, expansions, frames stepped,
// threads and time; the first way through; the reach analysis; the local search.
std::string searchFigures(const SolveResult& result);

// Replays `script` from the start of `level` in a fresh Simulation and returns the frame
// on which the level was left (levelNumber past `level`, or the ending), or -1 if it
// was not left within `frameLimit` frames. Used to check the solver's scripts.
long replayLevel(const Script& script, int level, const LevelNumbers& file, long frameLimit);

}  // namespace quill::levels
