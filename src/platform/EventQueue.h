// EventQueue.h — the game's own event queue and held-key table.
//
// Both platforms feed every window event that arrives into `arrive`, which updates the
// held keys at once (a key is held from its press to its release; losing the focus
// releases every key), and the game takes at most one event per frame with `take`.
// Keeping this in one place makes the scripted platform behave exactly like the window.
#pragma once

#include <bitset>
#include <deque>

#include "platform/Keys.h"
#include "platform/Platform.h"

namespace quill {

class EventQueue {
public:
    void arrive(const Event& event) {
        switch (event.type) {
        case EventType::KeyPressed:
            if (validKey(event.key)) held_.set(static_cast<std::size_t>(event.key));
            break;
        case EventType::KeyReleased:
            if (validKey(event.key)) held_.reset(static_cast<std::size_t>(event.key));
            break;
        case EventType::LostFocus:
            held_.reset();
            break;
        default:
            break;
        }
        pending_.push_back(event);
    }

    bool take(Event& event) {
        if (pending_.empty()) return false;
        event = pending_.front();
        pending_.pop_front();
        return true;
    }

    bool isHeld(int key) const { return validKey(key) && held_.test(static_cast<std::size_t>(key)); }
    std::size_t pending() const { return pending_.size(); }

private:
    static bool validKey(int key) { return key >= 0 && key < key::Count; }

    std::deque<Event> pending_;
    std::bitset<key::Count> held_;
};

}  // namespace quill
