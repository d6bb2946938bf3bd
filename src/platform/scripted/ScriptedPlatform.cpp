// ScriptedPlatform.cpp — the headless platform's drawing record and sound states.
#include "platform/scripted/ScriptedPlatform.h"

#include <fstream>

namespace quill {

void ScriptedPlatform::loadSound(SoundId id, const std::string& path) {
    // A sound whose file cannot be read is silent: it never reaches the playing state.
    soundLoaded_[index(id)] = std::ifstream(path).good();
}

void ScriptedPlatform::draw(const Sprite& sprite) { keep(DrawCall::Kind::Sprite, &DrawCall::sprite, sprite); }

void ScriptedPlatform::draw(const Text& text) { keep(DrawCall::Kind::Text, &DrawCall::text, text); }

void ScriptedPlatform::draw(const Rect& rect) { keep(DrawCall::Kind::Rect, &DrawCall::rect, rect); }

void ScriptedPlatform::display() {
    ++framesShown_;
    shown_.swap(drawing_);
    drawing_.clear();
    startedShown_.swap(started_);
    started_.clear();
}

void ScriptedPlatform::play(SoundId id) {
    started_.push_back(id);
    status_[index(id)] = soundLoaded_[index(id)] ? SoundStatus::Playing : SoundStatus::Stopped;
}

void ScriptedPlatform::pause(SoundId id) {
    // Pausing a sound that is not playing changes nothing.
    if (status_[index(id)] == SoundStatus::Playing) status_[index(id)] = SoundStatus::Paused;
}

}  // namespace quill
