// Simulation.h — a whole Game on the scripted platform, driven by an input script.
// The simulator, the tests and the solver all run the game through this.
#pragma once

#include <functional>
#include <iosfwd>

#include "game/Game.h"
#include "platform/scripted/Script.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "sim/Trace.h"

namespace quill {

struct SimOptions {
    AssetPaths paths;
    int startLevel = 1;          // 1: level 1 as at start-up; 2..5: as at a level change
    bool screens = false;        // run the title and intro first
    double startupSeconds = 0;   // on the clock when the screens begin
    long maxFrames = -1;         // stop after this many frames (-1: no limit)
};

class Simulation {
public:
    using FrameObserver = std::function<void(const Simulation&)>;

    explicit Simulation(const SimOptions& options);
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // Applies one command; `onFrame` is called after every displayed frame. Returns
    // false once the game has quit or the frame limit is reached.
    bool apply(const ScriptCommand& command, const FrameObserver& onFrame = {});
    // Runs a whole script (or until the game quits or the frame limit).
    bool run(const Script& script, const FrameObserver& onFrame = {});
    // Runs n frames with no change of input.
    bool runFrames(long n, const FrameObserver& onFrame = {});

    bool stopped() const;
    long frames() const { return frames_; }

    ScriptedPlatform platform;
    Game game;

private:
    long maxFrames_;
    long frames_ = 0;
};

// Hands one input command (anything but `frames`) to the headless platform, as the
// window would have delivered it: key presses and window events queue up, `held` and
// `clock` set the held keys and the start-up clock.
void feedInput(ScriptedPlatform& input, const ScriptCommand& command);

// Walks through a script one displayed frame at a time (the real window's replay).
class ScriptCursor {
public:
    explicit ScriptCursor(const Script& script) : script_(&script) {}
    // Feeds `input` the commands that come before the next frame. False when the script
    // has no frame left.
    bool nextFrame(ScriptedPlatform& input);

private:
    const Script* script_;
    std::size_t next_ = 0;
    long framesLeft_ = 0;  // of the `frames` command being run
};

}  // namespace quill
