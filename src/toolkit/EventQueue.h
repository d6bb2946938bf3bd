// EventQueue.h — the game's own event queue and held-key table, and the frame's input
// taken from them.
//
// Every window event that arrives goes into `arrive`, which updates the held keys at once
// (a key is held from its press to its release; losing the focus releases every key), and
// each frame takes at most one event with `nextFrame`, which hands the frame its
// FrameInput. The desktop window, the page, the simulator's scripts and the recorder's
// picture of a replay all keep their input here, so they all behave alike.
#pragma once

#include <deque>

#include "game/Frame.h"

namespace quill {

class EventQueue {
public:
    void arrive(const Event& event) {
        switch (event.type) {
        case EventType::KeyPressed:
            held_.add(event.key);
            break;
        case EventType::KeyReleased:
            held_.remove(event.key);
            break;
        case EventType::LostFocus:
            held_.clear();
            break;
        default:
            break;
        }
        pending_.push_back(event);
    }

    // The held keys become exactly `keys`, with no event (a recording's `held` line).
    void hold(const KeySet& keys) { held_ = keys; }

    // The oldest event waiting, taken from the queue; false when none waits.
    bool take(Event& event) {
        if (pending_.empty()) return false;
        event = pending_.front();
        pending_.pop_front();
        return true;
    }

    // The input of the next frame: at most one event taken, the keys held, and the clock
    // and the music as the caller reads them.
    FrameInput nextFrame(float clockSeconds, SoundStatus music) {
        FrameInput in;
        take(in.event);
        in.held = held_;
        in.clockSeconds = clockSeconds;
        in.music = music;
        return in;
    }

    const KeySet& held() const { return held_; }
    bool isHeld(int key) const { return held_.has(key); }

private:
    std::deque<Event> pending_;
    KeySet held_;
};

}  // namespace quill
