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
    // What a verified run proves, on its first line, then each room's time and the
    // running total at its end, as a speed runner reads splits:
    //   Verified: the whole game on the shipped levels, 4129 frames (34.41 s)
    //     room 1: 819 frames (6.83 s), total 819 frames (6.83 s)
    //     ...
    // ("level 5 to the ending on levels a1b2c3d4…", "levels 1 to 3, not finished, on ...",
    // "no play (...)"), with ", assisted (70 % speed)" after its time for a run played
    // below full speed; "Not verified: ..."; or why the levels are refused.
    std::string text;
    long frames = 0;             // the run's time, as the timer gives it
    int speed = 100;             // the speed the run was played at, in percent (GameSpeed.h)
    std::vector<Split> splits;   // as the replay met them
    // What the replay was, for a verified run (and as far as it went for another):
    std::string levelsSha256;    // the levels played (of their tidy text)
    bool shippedLevels = false;  // they are the shipped ones
    bool carriedLevels = false;  // the run link carries them
    int firstRoom = 0;           // the room the run begins in; 0 when it never reaches play
    int lastRoom = 0;            // the last room it reaches
    bool finished = false;       // it reaches the ending
    long framesShown = 0;        // every frame played, the title's and the intro's too
};

// Plays the run again on the levels it carries, or else on `levels` (the game's own), and
// holds every split and its end against the replay's. `shippedSha256` names the shipped
// levels (levelsSha256 of the game's own level file), for the verdict to say whether the
// run was played on them.
RunVerdict verifyRun(const Run& run, const LevelNumbers& levels, const std::string& shippedSha256);

// The verdict as one JSON object, for servers and scripts (quillibrant-sim --verify-link
// --json; the README's run-link section lists its fields).
std::string verdictJson(const RunVerdict& verdict);

}  // namespace quill
