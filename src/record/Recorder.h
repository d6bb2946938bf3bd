// Recorder.h — writing down what a real game's rules saw, frame by frame, as a script
// that replays it exactly (the recording lines of sim/Script.h).
//
// Each displayed frame the front end hands over the frame's FrameInput (the window event
// taken, or none; the keys held; the start-up clock) and whether the screens read the
// clock in it. The recorder writes only what a replay would not already know:
//   - the event taken, as `event ...` (a key event with its key), on the frame it was
//     taken, so that the replay's queue never holds an event across a frame;
//   - `held ...` when the held keys differ from what that event leaves held in a replay
//     (keys change as events *arrive*, which can be frames before they are taken);
//   - `clock S` when the real clock and the replay's clock (1/120 s a frame from the
//     header's start-up seconds) fall on different sides of a screen's time limit;
//   - `frames N` for the frames in between.
//
// What is on disk is always a whole recording of the game's first frames, its header
// included: the lines go out in whole flushes, and a write that fails (a full disk) ends
// the recording there, the file cut back to the last flush that went out whole, with one
// line on standard error. A recording also ends after an hour of play (kMaxScriptFrames,
// the most a script may hold), so that every recording made can be replayed.
#pragma once

#include <cstdio>
#include <string>

#include "game/Frame.h"
#include "sim/Script.h"
#include "world/LevelFile.h"
#include "sim/ScriptInput.h"

namespace quill {

class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder();

    // Creates (or empties) `path`; false with `error` set when it cannot be written (or
    // is neither a regular file nor a device such as /dev/null: a FIFO would wait for a
    // reader). `levelsSha256` names the levels played (levelsSha256 below), `startLevel`
    // the level play begins on.
    bool open(const std::string& path, const std::string& levelsSha256, int startLevel, std::string& error);

    // The game's speed in percent (toolkit/GameSpeed.h), which the header carries below
    // 100: called before the first frame (the header is written with it).
    void setSpeed(int percent) { header_.speed = percent; }

    // Keeps the recording in memory instead of a file (the best run's): text() has it.
    void keepInMemory(const std::string& levelsSha256, int startLevel);
    // The recording so far, when kept in memory; empty once it has ended at an hour of
    // play (there is no run of it then).
    std::string text() const;
    // Whether the recording has ended: its file could not be written, or an hour of play.
    bool stopped() const { return stopped_; }

    // One displayed frame: what the rules read from outside in it, and whether the title
    // or the intro read the start-up clock in it (FrameOutput::readClock).
    void frame(const FrameInput& input, bool readClock);

    // Writes out everything so far (the session calls this at least once a second and on
    // every way out); false when the file could not be written (said once, and the
    // recording ends: the file keeps what went out whole before).
    bool flush();

private:
    void line(const ScriptCommand& command);
    void writePendingFrames();
    // Ends the recording after a write failed with `reason` (an errno): the file cut back
    // to what went out whole, closed, and said once.
    void stopAfterFailure(int reason);
    void close();

    int file_ = -1;               // the file's descriptor (-1: none, or in memory)
    bool regularFile_ = false;    // it can be cut back (a device cannot, nor needs to)
    std::string path_;
    std::string buffer_;          // lines not yet written
    RecordingHeader header_;
    bool started_ = false;        // the header has been written
    long frames_ = 0;             // frames recorded
    long pendingFrames_ = 0;      // frames since the last line, not yet in a `frames` line
    long framesOnDisk_ = 0;       // frames whose lines have all gone out whole
    long long bytesOnDisk_ = 0;   // the bytes that went out whole
    ScriptedInput replay_;        // the input as a replay of the recording would have it
    bool stopped_ = false;
    bool failed_ = false;         // a write failed (said)
};

// Whether a recording may be replayed on `levels` (called `levelsName` in the message).
// When not, `error` says so with both SHA-256 sums (`--force` replays it anyway).
bool recordingFitsLevels(const RecordingHeader& header, const std::string& recordingName,
                         const std::string& levelsName, const LevelNumbers& levels, std::string& error);
// The SHA-256 a recording names its levels by: of their tidy text (tidyLevelText), so that
// a level file and its link name the same levels; "none" when there are no numbers at all.
std::string levelsSha256(const LevelNumbers& levels);

}  // namespace quill
