// Soak.h — hours of play in seconds: the headless game driven by seeded pseudo-random
// input (keys held and released, window events of every kind, closes included), with
// the game's invariants checked after every frame and the process's memory sampled.
//
// A close or a quit from the ending ends a run; the soak then starts a fresh game
// (a random start level, sometimes with the title and intro screens, sometimes on a
// scrambled copy of the level file) until the frame budget is spent.
//
// Used by quillibrant-soak (the long soak and the short one the test command runs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quill {
struct GameState;

namespace soak {

struct Options {
    long frames = 1'000'000;
    std::uint64_t seed = 1;
    std::string levels = "assets/level1.txt";  // the shipped levels
    // Share (0..1) of runs played on a scrambled copy of the level file, written to
    // `scratchFile` (a file of its own in the temporary folder when empty).
    double scrambledShare = 0.4;
    std::string scratchFile;
    // Share (0..1) of runs in which the soak now and then carries Vodiv to the action
    // item and then to the goal marker, so that levels end, fades run and the ending
    // shows. His keys and the rules do everything else.
    double assistShare = 0.5;
    long rssEvery = 10'000;            // frames between memory samples
    long rssWarmupFrames = 50'000;     // growth is measured from the first sample after this
    long maxRssGrowthKiB = 4096;       // more growth than this fails the soak
    int maxFailures = 20;              // failures kept in the report
};

struct Report {
    long frames = 0;
    long runs = 0;
    long scrambledRuns = 0;
    long closes = 0;          // runs ended by a window close
    long endingQuits = 0;     // runs ended by a key on the ending screen
    long levelsCompleted = 0; // level advances seen
    long gamesFinished = 0;   // runs that reached the ending
    long eventsSent = 0;
    long keyChanges = 0;
    double seconds = 0;
    long rssFirstKiB = 0;     // first sample
    long rssWarmKiB = 0;      // first sample after the warm-up
    long rssPeakKiB = 0;
    long rssLastKiB = 0;
    std::vector<std::string> failures;  // each: frame, run and what broke
    long failureCount = 0;
};

// Runs the soak. Failures are collected, not thrown; the caller reports them.
Report run(const Options& options);

// The invariants of one displayed frame. `shippedLevels` is true when the level file is
// one whose actors all start inside the room: then Vodiv and every prop must be inside
// on every frame. Appends one line per broken invariant to `problems`.
void checkFrame(const GameState& game, bool shippedLevels, std::vector<std::string>& problems);

// The resident set size of this process in KiB (from /proc/self/statm), 0 if unknown.
long residentKiB();

}  // namespace soak
}  // namespace quill
