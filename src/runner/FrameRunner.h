// FrameRunner.h — one frame of the game, the same for every front end: the desktop's
// loop, the page's animation frames and the simulator each call `runFrame` once a frame,
// and their own code is only what their devices need.
//
// A frame is: the input taken from the frame's source (the player's live queue, a replay
// cursor, or a script a tool feeds), the game's step, the sounds sent to the devices,
// racing (the timer, its splits, the ghost) shown the frame, the recording written and the
// trace line made. The picture of the frame (the game's own, with the ghost behind Vodiv
// and the timer over it) is built when a front end asks for it, so that a front end that
// shows one picture for several frames, or none, builds only what it shows.
//
// `start` builds a ready game for all of them, in one order (StartUp.h).
#pragma once

#include <optional>
#include <string>

#include "game/Frame.h"
#include "game/Game.h"
#include "game/Picture.h"
#include "record/Racing.h"
#include "record/Recorder.h"
#include "runner/Devices.h"
#include "runner/StartUp.h"
#include "sim/Script.h"
#include "sim/ScriptInput.h"
#include "toolkit/SoundModel.h"

namespace quill {

// Where a frame's input comes from.
class InputSource {
public:
    virtual ~InputSource() = default;
    // The next frame's input, the music being as the devices report it; false when there
    // is no next frame (a replay has run out).
    virtual bool next(SoundStatus music, FrameInput& input) = 0;
};

// A replay of a script or a recording, one frame at a time, as the simulator plays it.
class ReplayInput final : public InputSource {
public:
    // `script` plays from the title; a recording's clock starts where its header says.
    explicit ReplayInput(Script script);
    ReplayInput(const ReplayInput&) = delete;
    ReplayInput& operator=(const ReplayInput&) = delete;

    // An event that joins the replay's own (the player's close request while it plays).
    void arrive(const Event& event) { input_.arrive(event); }
    bool next(SoundStatus music, FrameInput& input) override;
    const EventQueue& queue() const { return input_.queue(); }

private:
    Script script_;
    ScriptCursor cursor_{script_};
    ScriptedInput input_;
};

// A replay asked for by a front end, read and checked: a script plays from the title on
// the game's levels; a recording begins where its header says, on the levels it names.
struct ReplayPlan {
    Script script;
    int startLevel = 1;
};
// Whether a recording made on other levels plays all the same (`--force`).
enum class Force : bool { No, Yes };
// Reads the script at `path` for a game on `levels` (called `levelsName` in messages)
// asked to begin on `askedStartLevel` (0: not asked). A recording of other levels is
// refused unless forced, and so is a start level beside a recording. Nothing, with
// `error` set to one line naming the file, when it cannot be played.
std::optional<ReplayPlan> readReplay(const std::string& path, const std::string& levelsName,
                                     const LevelNumbers& levels, int askedStartLevel, Force force,
                                     std::string& error);

// Where a frame's trace line goes (the simulator's standard output, the desktop's trace
// file, the page's console).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    // One frame's line has been added to `lines` (each line ends with '\n'); the sink may
    // write out what `lines` holds and clear it, now or after more lines.
    virtual void lineAdded() = 0;

    std::string lines;  // the lines not yet written out
};

// The devices of a front end with no speakers: the sounds as a device that does as it is
// told would report them (the simulator, the tests, the page's replays).
class HeadlessDevices : public Devices {
public:
    // A sound whose file cannot be opened is silent.
    void loadSound(SoundId id, const std::string& path) override;
    void play(const FrameOutput& output) override { sounds.play(output); }
    SoundStatus music() const override { return sounds.status(SoundId::Music); }

    SoundModel sounds;
};

class FrameRunner {
public:
    explicit FrameRunner(Devices& devices) : devices_(&devices) {}
    FrameRunner(const FrameRunner&) = delete;
    FrameRunner& operator=(const FrameRunner&) = delete;

    // A fresh game, started up on the devices in the game's order (StartUp.h). What was
    // attached before (input, racing, recorder, trace) is let go.
    void start(const AssetPaths& paths, const GameStart& start);

    // --- what goes with the game (each may be none) -----------------------------------
    // The frames' input; a replay attached here is owned by the runner.
    void setInput(InputSource* source) { source_ = source; }
    void replay(Script script);
    bool replaying() const { return replay_.has_value(); }
    ReplayInput* replayInput() { return replay_ ? &*replay_ : nullptr; }
    const ReplayInput* replayInput() const { return replay_ ? &*replay_ : nullptr; }
    // The racer's side: the timer, its splits, the ghost, and the run recorded as it goes.
    void race(RacingOptions options) { racing_.emplace(std::move(options)); }
    Racing* racing() { return racing_ ? &*racing_ : nullptr; }
    const Racing* racing() const { return racing_ ? &*racing_ : nullptr; }
    // A recording of every frame's input (the front end opens and writes it out).
    void record(Recorder* recorder) { recorder_ = recorder; }
    // A trace line of every frame.
    void trace(TraceSink* sink) { trace_ = sink; }

    // --- each frame -------------------------------------------------------------------
    // One frame from the input source; false, with nothing run, once the game has quit
    // or the source has no frame left.
    bool runFrame();
    // One frame from `input` (a tool's own, or a script's the caller feeds); false, with
    // nothing run, once the game has quit.
    bool runFrame(const FrameInput& input);

    // The picture of the last frame: the game's own, the ghost behind Vodiv, the timer
    // over it. Built on the first call after a frame.
    const Picture& picture();

    Game& game() { return game_; }
    const Game& game() const { return game_; }
    const GameState& state() const { return game_.state; }
    bool finished() const { return game_.finished(); }
    // Frames run since the start (the first is 1).
    long frames() const { return frames_; }
    const FrameInput& lastInput() const { return lastInput_; }
    const FrameOutput& lastOutput() const { return lastOutput_; }
    Devices& devices() const { return *devices_; }

private:
    Devices* devices_;
    Game game_;
    InputSource* source_ = nullptr;
    std::optional<ReplayInput> replay_;
    std::optional<Racing> racing_;
    Recorder* recorder_ = nullptr;
    TraceSink* trace_ = nullptr;
    long frames_ = 0;
    FrameInput lastInput_;
    FrameOutput lastOutput_;
    Picture picture_;
    bool pictureDrawn_ = false;
};

}  // namespace quill
