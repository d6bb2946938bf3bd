// RunCheck.h — runs checked by playing them again: a recording made into a run (its
// splits and its end, each with the state's hash), and a run played again on its levels
// and held against what it says.
#pragma once

#include <string>
#include <vector>

#include "record/RunLink.h"
#include "world/LevelFile.h"

namespace quill {

// Plays the recording on `levels` (from the title, as it was made) and makes its run: the
// splits and the last frame, each with the state's hash. The levels go into the run when
// `carryLevels`.
Run runOf(const Script& recording, const LevelNumbers& levels, bool carryLevels);

struct RunVerdict {
    enum class Kind {
        Verified,     // every split and the end met, on the same frames, with the same hashes
        NotVerified,  // the replay parts from the run at a split (named in `text`)
        OtherLevels,  // the run names levels that are not these, and carries none
    } kind = Kind::NotVerified;
    // "Verified: N frames (S.SS s)" (with ", assisted (70 % speed)" after it for a run
    // played below full speed) and a line a split; "Not verified: ..."; or why the
    // levels are refused.
    std::string text;
    long frames = 0;             // the run's time, as the timer gives it
    int speed = 100;             // the speed the run was played at, in percent (GameSpeed.h)
    std::vector<Split> splits;   // as the replay met them
};

// Plays the run again on the levels it carries, or else on `levels` (the game's own), and
// holds every split and its end against the replay's.
RunVerdict verifyRun(const Run& run, const LevelNumbers& levels);

}  // namespace quill
