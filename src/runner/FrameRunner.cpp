// FrameRunner.cpp — see FrameRunner.h.
#include "runner/FrameRunner.h"

#include <fstream>

#include "sim/Trace.h"

namespace quill {

ReplayInput::ReplayInput(Script script) : script_(std::move(script)) {
    if (script_.recording) input_.setClock(script_.recording->startupSeconds);
}

bool ReplayInput::next(SoundStatus music, FrameInput& input) {
    if (!cursor_.nextFrame(input_)) return false;
    input = input_.nextFrame(music);
    return true;
}

std::optional<ReplayPlan> readReplay(const std::string& path, const std::string& levelsName,
                                     const LevelNumbers& levels, int askedStartLevel, Force force,
                                     std::string& error) {
    std::optional<Script> script = loadScript(path, error);
    if (!script) return std::nullopt;
    ReplayPlan plan;
    plan.startLevel = askedStartLevel == 0 ? 1 : askedStartLevel;
    if (const auto& header = script->recording) {
        if (force == Force::No && !recordingFitsLevels(*header, path, levelsName, levels, error)) return std::nullopt;
        if (askedStartLevel != 0 && askedStartLevel != header->startLevel) {
            error = path + ": a recording begins on the level it was made on (" + std::to_string(header->startLevel) +
                    "); a start level does not go with it";
            return std::nullopt;
        }
        plan.startLevel = header->startLevel;
    }
    plan.script = std::move(*script);
    return plan;
}

void HeadlessDevices::loadSound(SoundId id, const std::string& path) {
    sounds.setLoaded(id, std::ifstream(path).good());
}

void FrameRunner::start(const AssetPaths& paths, const GameStart& start) {
    source_ = nullptr;
    replay_.reset();
    racing_.reset();
    recorder_ = nullptr;
    trace_ = nullptr;
    frames_ = 0;
    lastInput_ = FrameInput();
    lastOutput_ = FrameOutput();
    pictureDrawn_ = false;
    startDevices(*devices_, paths, DeviceStart{}, [&] { lastOutput_ = startGame(game_, start, *devices_); });
}

void FrameRunner::replay(Script script) {
    replay_.emplace(std::move(script));
    source_ = &*replay_;
}

bool FrameRunner::runFrame() {
    FrameInput input;
    if (game_.finished() || source_ == nullptr || !source_->next(devices_->music(), input)) return false;
    return runFrame(input);
}

bool FrameRunner::runFrame(const FrameInput& input) {
    if (game_.finished()) return false;
    lastInput_ = input;
    lastOutput_ = game_.step(input);
    devices_->play(lastOutput_);
    ++frames_;
    pictureDrawn_ = false;
    if (racing_) racing_->frame(input, lastOutput_.readClock, game_.state);
    if (recorder_ != nullptr) recorder_->frame(input, lastOutput_.readClock);
    if (trace_ != nullptr) {
        appendTraceLine(trace_->lines, frames_, game_.state, lastOutput_, devices_->music());
        trace_->lines += '\n';
        trace_->lineAdded();
    }
    return true;
}

const Picture& FrameRunner::picture() {
    if (!pictureDrawn_) {
        drawPicture(game_.state, lastOutput_.view, picture_);
        if (racing_) racing_->decorate(picture_);
        pictureDrawn_ = true;
    }
    return picture_;
}

}  // namespace quill
