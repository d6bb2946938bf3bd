// Recorder.h — writing down what a real game's rules saw, frame by frame, as a script
// that replays it exactly (the recording lines of sim/Script.h).
//
// Each displayed frame the session hands over what the rules read from outside in it:
// the window event taken (or none), the keys held, and the start-up clock's readings.
// The recorder writes only what a replay would not already know:
//   - the event taken, as `event ...` (a key event with its key), on the frame it was
//     taken, so that the replay's queue never holds an event across a frame;
//   - `held ...` when the held keys differ from what that event leaves held in a replay
//     (keys change as events *arrive*, which can be frames before they are taken);
//   - `clock S` when the real clock and the replay's clock (1/120 s a frame from the
//     header's start-up seconds) fall on different sides of a screen's time limit;
//   - `frames N` for the frames in between.
#pragma once

#include <bitset>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/EventQueue.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "platform/scripted/Script.h"

namespace quill {

class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder();

    // Creates (or empties) `path`; false with `error` set when it cannot be written.
    // `levelsSha256` names the level file played ("none" when there is none).
    bool open(const std::string& path, const std::string& levelsSha256, std::string& error);

    // One displayed frame: the event taken (type None when none was), the keys held, and
    // every reading of the start-up clock the rules took in it.
    void frame(const Event& taken, const std::bitset<key::Count>& held,
               const std::vector<float>& clockReadings);

    // Writes out everything so far (the session calls this at least once a second and on
    // every way out); false when the file could not be written.
    bool flush();


private:
    void line(const ScriptCommand& command);
    void writePendingFrames();
    float replayClock() const;

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string buffer_;          // lines not yet written
    RecordingHeader header_;
    bool started_ = false;        // the header has been written
    long frames_ = 0;             // frames recorded
    long pendingFrames_ = 0;      // frames since the last line, not yet in a `frames` line
    EventQueue replay_;           // the held keys as a replay would have them
    double clockBase_ = 0;        // the replay's clock: clockBase_ at frame framesAtBase_
    long framesAtBase_ = 0;
    bool writeFailed_ = false;
};

// Whether a recording may be replayed on the level file at `levelsPath`. When not,
// `error` says so with both SHA-256 sums (`--force` replays it anyway).
bool recordingFitsLevels(const RecordingHeader& header, const std::string& recordingName,
                         const std::string& levelsPath, std::string& error);
// The SHA-256 a recording names for the level file at `path` ("none" when unreadable).
std::string levelsSha256(const std::string& path);

}  // namespace quill
