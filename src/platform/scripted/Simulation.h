// Simulation.h — the headless platform: a whole Game played from scripted input, with no
// window, no sound device and no display. The simulator, the tests, the solver's check
// and the soak run the game through this.
//
// Each frame it hands the game the next FrameInput of its ScriptedInput (fed by a script,
// a test or a tool), plays the FrameOutput into a SoundModel (the sounds whose files are
// missing stay silent, as in the window), and keeps the output, so that the frame's
// picture can be drawn from the state when someone asks for it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "game/Game.h"
#include "game/Picture.h"
#include "toolkit/Assets.h"
#include "toolkit/SoundModel.h"
#include "sim/ScriptInput.h"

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
    long frames() const { return frames_; }
    const GameState& state() const { return game.state; }
    // The last frame's input, what it asked of the devices, and the music's status after it.
    const FrameInput& lastInput() const { return lastInput_; }
    const FrameOutput& lastOutput() const { return lastOutput_; }
    SoundStatus music() const { return sounds.status(SoundId::Music); }
    // Whether the last frame started `id`.
    bool started(SoundId id) const;
    // The picture of the last frame.
    Picture picture() const { return drawPicture(game.state, lastOutput_.view); }
    // Its trace line (sim/Trace.h).
    std::string traceLine() const;

    Game game;
    ScriptedInput input;
    SoundModel sounds;

private:
    long maxFrames_;
    long frames_ = 0;
    FrameInput lastInput_;
    FrameOutput lastOutput_;
};

}  // namespace quill
