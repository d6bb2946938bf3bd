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

void feedInput(ScriptedPlatform& input, const ScriptCommand& command) {
    switch (command.kind) {
    case ScriptCommand::Kind::Press:
        for (int k : command.keys) input.pressKey(k);
        break;
    case ScriptCommand::Kind::Release:
        for (int k : command.keys) input.releaseKey(k);
        break;
    case ScriptCommand::Kind::Event:
        input.arrive(Event{command.event, command.keys.empty() ? -1 : command.keys.front()});
        break;
    case ScriptCommand::Kind::Held:
        input.hold(command.keys);
        break;
    case ScriptCommand::Kind::Clock:
        input.setClock(command.seconds);
        break;
    case ScriptCommand::Kind::Frames:
        break;
    }
}

bool ScriptCursor::nextFrame(ScriptedPlatform& input) {
    while (framesLeft_ == 0) {
        if (next_ >= script_->commands.size()) return false;
        const ScriptCommand& command = script_->commands[next_++];
        if (command.kind == ScriptCommand::Kind::Frames) framesLeft_ = command.frames;
        else feedInput(input, command);
    }
    --framesLeft_;
    return true;
}

bool Simulation::apply(const ScriptCommand& command, const FrameObserver& onFrame) {
    if (stopped()) return false;
    if (command.kind == ScriptCommand::Kind::Frames) return runFrames(command.frames, onFrame);
    feedInput(platform, command);
    return true;
}

bool Simulation::run(const Script& script, const FrameObserver& onFrame) {
    for (const ScriptCommand& command : script.commands)
        if (!apply(command, onFrame)) return false;
    return !stopped();
}

}  // namespace quill
