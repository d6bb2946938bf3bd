// Racing.h — what a front end shows a racer beside the game: the timer with its splits,
// each beside the difference from the best run's; a ghost of another run; and the run
// itself, recorded as it goes, to keep when it beats the best. None of it touches the
// rules: it reads each frame's input and the state after it.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Frame.h"
#include "game/GameState.h"
#include "game/Picture.h"
#include "record/Ghost.h"
#include "record/Recorder.h"
#include "record/RunLink.h"
#include "toolkit/RunTimer.h"

namespace quill {

struct RacingOptions {
    bool timer = false;           // show the timer and its splits
    std::optional<Ghost> ghost;   // the other run shown behind Vodiv
    std::optional<Run> best;      // the best run so far on these levels, to compare with
    std::string levelsSha256;     // the levels played (levelsSha256 of record/Recorder.h)
    int startLevel = 1;           // the level play begins on
    // The levels themselves, when they are not the shipped ones: the run carries them, so
    // that its link plays anywhere.
    std::optional<LevelNumbers> carriedLevels;
};

// One line of the timer: its text, and whether it is ahead of the best (-1), behind (1)
// or neither (0).
struct TimerLine {
    std::string text;
    int tone = 0;
};

class Racing {
public:
    explicit Racing(RacingOptions options);

    // After every frame shown: its input, whether the screens read the clock in it, and
    // the state after it.
    void frame(const FrameInput& input, bool readClock, const GameState& state);
    // Into the frame's picture: the ghost behind Vodiv, and the timer's lines over the
    // picture's top-left corner on a dark band (green ahead of the best, red behind).
    void decorate(Picture& picture) const;
    // The timer's lines: the run's time, then each split with its difference from the
    // best run's (nothing when the timer is off, or before the run has begun).
    std::vector<TimerLine> timerLines() const;
    // The run just finished, when it is a whole run (from room 1) that beats the best
    // (or there was none); once.
    std::optional<Run> newBest();
    // The run, once the timer has stopped on the ending's first frame: the recording up to
    // that frame, the splits, and the levels when they are carried.
    const std::optional<Run>& run() const { return run_; }

    // The game is shown at `percent` of its speed from now on (toolkit/GameSpeed.h): the
    // run says the slowest it was played at, and a run below full speed is never the best
    // (it is assisted; its link says so).
    void noteSpeed(int percent) { slowest_ = std::min(slowest_, percent); }

    // The timer shown or not, and another ghost (or none), from the next frame on.
    void setTimer(bool on) { options_.timer = on; }
    void setGhost(std::optional<Ghost> ghost) { options_.ghost = std::move(ghost); }
    bool timerShown() const { return options_.timer; }
    // Whether the ghost is drawn in the frame just shown.
    bool ghostShown() const { return options_.ghost && options_.ghost->sprite(); }

    const RunTimer& timer() const { return timer_; }

private:
    RacingOptions options_;
    RunTimer timer_;
    Recorder recording_;
    long frames_ = 0;
    std::optional<Run> run_;
    bool bestTaken_ = false;
    int slowest_ = kFullSpeed;
};

// The run's time as the timer gives it: from its first split to the ending's.
long runTime(const Run& run);

// A kept best run's link read back (the desktop's best-run file, the page's storage):
// the run, when it is a whole run (from room 1 to the ending) on these levels; else why
// not, in a word for the name it is kept aside under ("broken", "later-version",
// "other-levels", "not-whole") and in a few words for the player.
struct BestRunRead {
    std::optional<Run> run;
    std::string reason;
    std::string problem;
};
BestRunRead readBestRun(std::string_view link, const std::string& levelsSha256);

}  // namespace quill
