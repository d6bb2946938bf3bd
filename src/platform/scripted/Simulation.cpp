// Simulation.cpp — running scripts against the headless game.
#include "platform/scripted/Simulation.h"

#include <fstream>

#include "sim/Trace.h"

namespace quill {

Simulation::Simulation(const SimOptions& options)
    : game(options.levels ? *options.levels : readLevelNumbers(options.paths.levels)),
      maxFrames_(options.maxFrames) {
    // A sound whose file cannot be read is silent: it never reaches the playing state.
    for (int id = 0; id < kSoundCount; ++id)
        sounds.setLoaded(static_cast<SoundId>(id), std::ifstream(options.paths.sound(id)).good());
    // The start-up clock runs from here: the screens begin `startupSeconds` in.
    input.setClock(options.startupSeconds);
    game.startUp();
    game.startAtLevel(options.startLevel);
    if (!options.screens) {
        lastOutput_ = game.skipScreens(music());
        sounds.play(lastOutput_);
    }
}

bool Simulation::stopped() const {
    return game.finished() || (maxFrames_ >= 0 && frames_ >= maxFrames_);
}

bool Simulation::runFrame(const FrameInput& in) {
    if (stopped()) return false;
    lastInput_ = in;
    lastOutput_ = game.step(in);
    sounds.play(lastOutput_);
    ++frames_;
    return true;
}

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
    for (const SoundCommand& c : lastOutput_)
        if (c.sound == id && c.action == SoundAction::Play) return true;
    return false;
}

std::string Simulation::traceLine() const {
    std::string line;
    line.reserve(1536);
    appendTraceLine(line, frames_, game.state, lastOutput_, music());
    return line;
}

}  // namespace quill
