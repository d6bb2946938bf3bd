// Session.h — a real game's recording, its trace and its replay.
//
// `quillibrant --record FILE` writes what the rules read in each frame (Recorder.h);
// `--trace FILE` writes the simulator's JSON Lines trace of every displayed frame;
// `--replay FILE` plays a recording or a simulator script in place of the keyboard and
// the clock (the window's own close still quits). `run` is the front end's loop: each
// frame's input from the player or the replay, the game's step, the frame shown, and the
// recording and the trace written.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Frame.h"
#include "game/Game.h"
#include "record/Recorder.h"
#include "sim/Script.h"
#include "sim/ScriptInput.h"

namespace quill {

struct SessionOptions {
    std::string record;  // --record FILE
    std::string trace;   // --trace FILE
    std::string replay;  // --replay FILE
    bool force = false;  // --force: replay a recording made on other levels
};

// What a front end (the desktop window, a headless test's) does for the session's loop.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // The player's input of the next frame: at most one event taken, the keys held, the
    // start-up clock, the music's status.
    virtual FrameInput nextFrame() = 0;
    // While a replay plays: every event of the player's that has arrived, taken from the
    // player's queue (of them only a close reaches the game).
    virtual void takeEvents(std::vector<Event>& events) = 0;
    // The music as the device reports it.
    virtual SoundStatus music() const = 0;
    // Plays the frame's sounds and shows its picture (the frame's input and the state after
    // it are there for what the front end shows besides).
    virtual void show(const FrameInput& input, const FrameOutput& output, const GameState& state) = 0;
};

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Reads the replay and opens the files to write, for a game on `levels` (named
    // `levelsName` in messages) that begins play on `startLevel` (0: not asked, level 1;
    // a replayed recording begins where it began, and refuses to be asked otherwise).
    // False with `error` set (one line, naming the file) when one cannot be used: the
    // game then does not start.
    bool open(const SessionOptions& options, const std::string& levelsName, const LevelNumbers& levels,
              int startLevel, std::string& error);

    // Runs the started-up game until it quits, the replay runs out or a signal to stop
    // comes (SIGINT, SIGTERM, SIGHUP): the recording and the trace are written out at
    // least once a second and on every one of these ways out, and after a signal the
    // program then ends as the signal would have ended it.
    void run(Game& game, FrontEnd& frontEnd);

    bool replaying() const { return cursor_.has_value(); }
    // The level play begins on: the one asked for, or the replayed recording's.
    int startLevel() const { return startLevel_; }

private:
    void begin();
    void end();
    // The input of the next frame, from the replay (the player's close requests joining
    // it) or the player; false when the replay has no frame left.
    bool nextInput(FrontEnd& frontEnd, FrameInput& input);
    // After every displayed frame: the recording and the trace.
    void frameShown(const FrameInput& input, const FrameOutput& output, const GameState& state,
                    SoundStatus music);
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
    std::vector<Event> playerEvents_;
    std::chrono::steady_clock::time_point lastWrite_;
    long framesShown_ = 0;
    int startLevel_ = 1;
};

}  // namespace quill
