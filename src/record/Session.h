// Session.h — a real game's recording, its trace and its replay.
//
// `quillibrant --record FILE` writes what the rules read in each frame (Recorder.h);
// `--trace FILE` writes the simulator's JSON Lines trace of every displayed frame;
// `--replay FILE` plays a recording or a simulator script in place of the keyboard and
// the clock (the window's own close still quits). The front end asks the session for the
// replay's input of each frame and tells it every frame it has shown.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "game/Frame.h"
#include "game/GameState.h"
#include "record/Recorder.h"
#include "sim/Script.h"
#include "sim/ScriptInput.h"

namespace quill {

struct SessionOptions {
    std::string record;  // --record FILE
    std::string trace;   // --trace FILE
    std::string replay;  // --replay FILE
    bool force = false;  // --force: replay a recording made on another level file
};

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Reads the replay and opens the files to write. False with `error` set (one line,
    // naming the file) when one cannot be used: the game then does not start.
    bool open(const SessionOptions& options, const std::string& levelsPath, std::string& error);

    // Around the game's run: while it writes files, a signal to stop (SIGINT, SIGTERM,
    // SIGHUP) only asks it to stop (stopRequested); `end` writes everything out and then
    // ends the program as the signal would have.
    void begin();
    bool stopRequested() const;
    void end();

    // Replaying: the replay's input, which the window's close requests join (`arrive`).
    bool replaying() const { return cursor_.has_value(); }
    ScriptedInput& replayInput() { return replayInput_; }
    // The replay's input of the next frame; false when the replay has no frame left.
    bool nextReplayFrame(FrameInput& input, SoundStatus music);

    // After every displayed frame: its input, its output, the state after it and the
    // music's status as the device reports it. The recording and the trace are written
    // out at least once a second.
    void frameShown(const FrameInput& input, const FrameOutput& output, const GameState& state,
                    SoundStatus music);

private:
    void writeOut();

    // Replaying: the script and the input it makes.
    std::optional<Script> replayScript_;
    std::optional<ScriptCursor> cursor_;
    ScriptedInput replayInput_;
    // Recording and tracing.
    std::unique_ptr<Recorder> recorder_;
    std::FILE* trace_ = nullptr;
    std::string tracePath_;
    std::string traceBuffer_;  // the line being written
    bool traceFailed_ = false;
    bool signalsCaught_ = false;
    void (*signalsBefore_[3])(int) = {nullptr, nullptr, nullptr};
    std::chrono::steady_clock::time_point lastWrite_;
    long framesShown_ = 0;
};

}  // namespace quill
