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

}  // namespace quill
