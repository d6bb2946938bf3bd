// Simulation.cpp — running scripts against the headless game.
#include "platform/scripted/Simulation.h"

#include "sim/Trace.h"

namespace quill {

Simulation::Simulation(const SimOptions& options)
    : game(runner_.game()), sounds(devices_.sounds), maxFrames_(options.maxFrames) {
    // The start-up clock runs from here: the screens begin `startupSeconds` in.
    input.setClock(options.startupSeconds);
    runner_.start(options.paths, GameStart{options.levels ? *options.levels : readLevelNumbers(options.paths.levels),
                                          options.startLevel, options.screens});
}

bool Simulation::stopped() const {
    return game.finished() || (maxFrames_ >= 0 && frames() >= maxFrames_);
}

bool Simulation::runFrame(const FrameInput& in) { return !stopped() && runner_.runFrame(in); }

bool Simulation::runFrames(long n, const FrameObserver& onFrame) {
    for (long i = 0; i < n; ++i) {
        if (!runFrame(input.nextFrame(music()))) return false;
        if (onFrame) onFrame(*this);
    }
    return !stopped();
}

bool Simulation::apply(const ScriptCommand& command, const FrameObserver& onFrame) {
    if (stopped()) return false;
    if (command.kind == ScriptCommand::Kind::Frames) return runFrames(command.frames, onFrame);
    input.feed(command);
    return true;
}

bool Simulation::run(const Script& script, const FrameObserver& onFrame) {
    for (const ScriptCommand& command : script.commands)
        if (!apply(command, onFrame)) return false;
    return !stopped();
}

bool Simulation::started(SoundId id) const {
    for (const SoundCommand& c : lastOutput())
        if (c.sound == id && c.action == SoundAction::Play) return true;
    return false;
}

std::string Simulation::traceLine() const {
    std::string line;
    line.reserve(1536);
    appendTraceLine(line, frames(), game.state, lastOutput(), music());
    return line;
}

}  // namespace quill
