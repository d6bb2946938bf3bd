// Simulation.h — the headless platform: a whole Game played from scripted input, with no
// window, no sound device and no display. The simulator, the tests, the solver's check
// and the soak run the game through this.
//
// Each frame the frame runner (runner/FrameRunner.h) hands the game the next FrameInput of
// its ScriptedInput (fed by a script, a test or a tool) and plays the FrameOutput into a
// SoundModel (the sounds whose files are missing stay silent, as in the window); the
// frame's picture is drawn from the state when someone asks for it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "game/Game.h"
#include "game/Picture.h"
#include "runner/FrameRunner.h"
#include "sim/ScriptInput.h"
#include "toolkit/Assets.h"
#include "toolkit/SoundModel.h"

namespace quill {

struct SimOptions {
    AssetPaths paths;
    // The level file's numbers, when they come from elsewhere than paths.levels (a level
    // link, an editor, a test); paths.levels is then not read.
    std::optional<LevelNumbers> levels;
    int startLevel = 1;          // 1: level 1 as at start-up; 2..5: as at a level change
    bool screens = false;        // run the title and intro first
    double startupSeconds = 0;   // on the clock when the screens begin
    long maxFrames = -1;         // stop after this many frames (-1: no limit)
};

class Simulation {
    HeadlessDevices devices_;
    FrameRunner runner_{devices_};

public:
    using FrameObserver = std::function<void(const Simulation&)>;

    explicit Simulation(const SimOptions& options);

    // Applies one command; `onFrame` is called after every displayed frame. Returns
    // false once the game has quit or the frame limit is reached.
    bool apply(const ScriptCommand& command, const FrameObserver& onFrame = {});
    // Runs a whole script (or until the game quits or the frame limit).
    bool run(const Script& script, const FrameObserver& onFrame = {});
    // Runs n frames with no change of input.
    bool runFrames(long n, const FrameObserver& onFrame = {});
    // Runs one frame from the given input (a tool that makes its own); false once stopped.
    bool runFrame(const FrameInput& input);

    bool stopped() const;
    long frames() const { return runner_.frames(); }
    const GameState& state() const { return game.state; }
    // The last frame's input, what it asked of the devices, and the music's status after it.
    const FrameInput& lastInput() const { return runner_.lastInput(); }
    const FrameOutput& lastOutput() const { return runner_.lastOutput(); }
    SoundStatus music() const { return sounds.status(SoundId::Music); }
    // Whether the last frame started `id`.
    bool started(SoundId id) const;
    // The picture of the last frame.
    Picture picture() const { return drawPicture(game.state, lastOutput().view); }
    // Its trace line (sim/Trace.h).
    std::string traceLine() const;
    // The runner of its frames (a tool may give it a trace sink).
    FrameRunner& runner() { return runner_; }

    Game& game;
    ScriptedInput input;
    SoundModel& sounds;

private:
    long maxFrames_;
};

}  // namespace quill
