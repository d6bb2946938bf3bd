// Simulation.cpp — running scripts against the headless game.
#include "sim/Simulation.h"

namespace quill {

Simulation::Simulation(const SimOptions& options)
    : game(platform, options.paths), maxFrames_(options.maxFrames) {
    platform.setStartupSeconds(options.startupSeconds);
    game.startUp();
    // The start-up clock runs from here: the screens begin `startupSeconds` in.
    game.startAtLevel(options.startLevel);
    if (!options.screens) game.skipScreens();
}

bool Simulation::stopped() const {
    return game.finished() || (maxFrames_ >= 0 && frames_ >= maxFrames_);
}

bool Simulation::runFrames(long n, const FrameObserver& onFrame) {
    for (long i = 0; i < n; ++i) {
        if (stopped()) return false;
        game.step();
        ++frames_;
        if (onFrame) onFrame(*this);
    }
    return !stopped();
}

bool Simulation::apply(const ScriptCommand& command, const FrameObserver& onFrame) {
    if (stopped()) return false;
    switch (command.kind) {
    case ScriptCommand::Kind::Press:
        for (int k : command.keys) platform.pressKey(k);
        break;
    case ScriptCommand::Kind::Release:
        for (int k : command.keys) platform.releaseKey(k);
        break;
    case ScriptCommand::Kind::Event:
        platform.arrive(Event{command.event, -1});
        break;
    case ScriptCommand::Kind::Frames:
        return runFrames(command.frames, onFrame);
    }
    return true;
}

bool Simulation::run(const Script& script, const FrameObserver& onFrame) {
    for (const ScriptCommand& command : script.commands)
        if (!apply(command, onFrame)) return false;
    return !stopped();
}

}  // namespace quill
