// Solver.h — searches the game's own simulation for an input script that finishes one
// level: Vodiv uses the action item, touches the goal marker, and the fade leads into
// the next level (or, after level 5, the ending).
//
// The search runs the very Game the player plays, stepped from FrameInputs of its own, over
// "macro-steps": a choice of held keys (Left or Right or neither, Space or not, X or
// not) kept for a few frames. States that differ only in small details (Vodiv's
// position and speeds rounded, his jump state, the item's state and angle, the goal
// marker's place) are merged, and the search is best-first on frames spent plus an
// estimate of the frames still needed, so short solutions come first. It is bounded in
// states and in time, and says why it gave up.
#pragma once

#include <string>

#include "game/Game.h"
#include "toolkit/Assets.h"
#include "sim/Script.h"

namespace quill::levels {

struct SolveOptions {
    AssetPaths paths;            // paths.levels is the level file searched
    int macroFrames = 8;         // frames a choice of keys is held
    long maxStates = 300000;     // distinct states kept before the search gives up
    double maxSeconds = 30;      // wall-clock bound of one level's search
    float weight = 1.5f;         // how strongly the estimate of what remains counts
    long refineStates = 60000;   // bound of a second pass at weight 1 for a shorter line
};

struct SolveResult {
    int level = 0;
    bool solved = false;
    Script script;               // from the level's start, as `quillibrant-sim --start-level`
    long frames = 0;             // frames until the next level's first frame (or the ending)
    bool verified = false;       // a fresh replay of `script` finished the level in `frames`

    // What the search did.
    long states = 0;             // distinct states kept
    long expanded = 0;           // states whose successors were tried
    long deepestFrames = 0;      // the most frames any explored line of play reached
    double seconds = 0;
    bool exhausted = false;      // every state reachable under the merging was explored
    float closestToItem = 0;     // smallest centre distance from Vodiv to the unused item
    bool itemEverUsed = false;
    float closestToGoal = 0;     // smallest centre distance to the revealed goal marker
    std::string reason;          // why the level could not be finished (empty when solved)
};

// Called by quillibrant-solve and quillibrant-check --solve, once per level (1..5):
// starts level n as `quillibrant-sim --start-level n` does and searches for a script.
SolveResult solveLevel(int level, const SolveOptions& options);

// Replays `script` from the start of `level` in a fresh Simulation and returns the frame
// on which the level was left (levelNumber past `level`, or the ending), or -1 if it
// was not left within `frameLimit` frames. Used to check the solver's scripts.
long replayLevel(const Script& script, int level, const AssetPaths& paths, long frameLimit);

// One line for people: "finished in N frames" or "cannot be finished: ...", with what
// the search explored.
std::string describe(const SolveResult& result);

}  // namespace quill::levels
