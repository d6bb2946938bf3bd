// SoundModel.h — the sound device of a game with no speakers: what it reports of each
// sound after the frames' commands (FrameOutput), as a real device would.
//
// The simulator, the solver and every replay that must give the native trace hand the
// game the music's status from here. A sound whose file could not be read never plays:
// it stays stopped, as the window's and the page's do.
#pragma once

#include <array>

#include "game/Frame.h"

namespace quill {

class SoundModel {
public:
    SoundModel() { loaded_.fill(true); }

    void setLoaded(SoundId id, bool loaded) { loaded_[index(id)] = loaded; }

    // Carries out a frame's commands, in order.
    void play(const FrameOutput& output) {
        for (const SoundCommand& c : output) {
            SoundStatus& s = status_[index(c.sound)];
            if (c.action == SoundAction::Play && !loaded_[index(c.sound)]) s = SoundStatus::Stopped;
            else s = statusAfter(s, c.action);
        }
    }

    SoundStatus status(SoundId id) const { return status_[index(id)]; }

private:
    static std::size_t index(SoundId id) { return static_cast<std::size_t>(id); }

    std::array<SoundStatus, kSoundCount> status_{};
    std::array<bool, kSoundCount> loaded_{};
};

}  // namespace quill
