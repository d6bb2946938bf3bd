// InputMap.h — what the player's keys and gamepads mean to the game.
//
// The game's rules know a handful of keys (Left, Right, Space, X, C, and any key for the
// screens). The player has more ways to press them: Up, W and Z also jump, A and D also
// walk, and a gamepad's d-pad or left stick walks, its bottom face button jumps, its left
// and right face buttons use the item and Start counts as a key. The window keeps a few
// keys for itself (F11 and Alt+Enter for fullscreen, M to mute, Esc to quit); those never
// reach the rules.
//
// Called by the desktop window and by the page for every keyboard and gamepad event as it
// arrives; the events it hands back go into the game's own queue (EventQueue), so
// recordings and traces see only the game's keys. A game key is held while any of the
// controls that press it is held: its press goes out when the first goes down, its
// release when the last comes up. Gamepads number their buttons differently by source:
// Linux numbers an Xbox-style pad's (and most others') one way and a Sony pad's another,
// and the browser's Gamepad API has its "standard" layout (with the d-pad as buttons);
// the map translates each. A touch screen's on-screen controls are one more source, like
// a gamepad: each control holds its game key while a finger is on it. No library of either platform here, so the table is tested on
// its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/Frame.h"

namespace quill {

// What a key does to the window instead of reaching the game.
enum class WindowAction : std::uint8_t { None, ToggleFullscreen, ToggleMute, Quit };

// A gamepad's axes, in the order the window library numbers them (the browser's left
// stick is axes 0 and 1 too).
enum class PadAxis : std::uint8_t { X, Y, Z, R, U, V, PovX, PovY };

// How a gamepad numbers its buttons.
enum class PadLayout : std::uint8_t {
    Xbox,      // Linux: Xbox-style pads and most others
    Sony,      // Linux: Sony's pads (recognised by their maker's id)
    Standard,  // the browser's Gamepad API, "standard" mapping
};

// The page's on-screen controls on a touch screen: walk left and right, jump, use the
// action item, and Start (a tap on the picture presses it where a key skips a screen).
enum class TouchControl : std::uint8_t { Left, Right, Jump, Action, Start };
constexpr unsigned kTouchControls = 5;

class InputMap {
public:
    // Stick and d-pad positions run from -100 (left) to 100 (right); a position nearer
    // the centre than this holds nothing, so a worn stick at rest does not walk.
    static constexpr float kDeadZone = 30;
    static constexpr unsigned kSonyVendor = 0x054c;

    // A keyboard key went down (`alt`: an Alt key is held with it). Appends the game's
    // events to `out` and says what the window should do.
    WindowAction keyPressed(int code, bool alt, std::vector<Event>& out) {
        if (code == key::F11 || (code == key::Enter && alt)) return WindowAction::ToggleFullscreen;
        if (code == key::M) return WindowAction::ToggleMute;
        if (code == key::Escape) return WindowAction::Quit;
        if (code == key::LAlt || code == key::RAlt) return WindowAction::None;
        if (code < 0 || code >= key::Count) {
            // A key the library cannot name still counts as a key for the screens.
            out.push_back({EventType::KeyPressed, code});
            return WindowAction::None;
        }
        press(keySource(code), gameKey(code), out);
        return WindowAction::None;
    }

    void keyReleased(int code, std::vector<Event>& out) {
        if (code < 0 || code >= key::Count) {
            out.push_back({EventType::KeyReleased, code});
            return;
        }
        release(keySource(code), out);  // a window key was never held: nothing goes out
    }

    // The layout Linux gives the pads of a maker.
    static PadLayout linuxLayout(unsigned vendorId) {
        return vendorId == kSonyVendor ? PadLayout::Sony : PadLayout::Xbox;
    }

    // A gamepad was plugged in (or found at start-up), with its button layout.
    void padConnected(unsigned pad, PadLayout layout) {
        if (pad < kPads) layouts_[pad] = layout;
    }

    void padButton(unsigned pad, unsigned button, bool down, std::vector<Event>& out) {
        if (pad >= kPads) return;
        const Source source = padSource(pad, kButton, button);
        if (!down) {
            release(source, out);
            return;
        }
        const Buttons& layout = kButtons[static_cast<std::size_t>(layouts_[pad])];
        if (button == layout.jump) press(source, key::Space, out);
        if (button == layout.useLeft || button == layout.useRight) press(source, key::X, out);
        if (button == layout.start) press(source, key::Enter, out);
        if (button == layout.left) press(source, key::Left, out);
        if (button == layout.right) press(source, key::Right, out);
    }

    // The d-pad (PovX, where it is an axis) and the left stick (X) walk; every other axis
    // does nothing.
    void padAxis(unsigned pad, PadAxis axis, float position, std::vector<Event>& out) {
        if (pad >= kPads || (axis != PadAxis::X && axis != PadAxis::PovX)) return;
        const Source source = padSource(pad, kAxis, static_cast<unsigned>(axis));
        const int wanted = position <= -kDeadZone ? key::Left : position >= kDeadZone ? key::Right : -1;
        const Hold* held = find(source);
        if (held != nullptr && held->key == wanted) return;
        release(source, out);
        if (wanted >= 0) press(source, wanted, out);
    }

    // Unplugged: every key it held is released.
    void padDisconnected(unsigned pad, std::vector<Event>& out) {
        std::vector<Source> gone;
        for (const Hold& h : holds_)
            if ((h.source.kind == kButton || h.source.kind == kAxis) && h.source.pad == pad) gone.push_back(h.source);
        for (const Source& s : gone) release(s, out);
    }

    // An on-screen control went down (the first finger on it) or up (the last finger off).
    void touch(TouchControl control, bool down, std::vector<Event>& out) {
        const auto index = static_cast<unsigned>(control);
        if (index >= kTouchControls) return;
        const Source source{kTouch, 0, static_cast<std::uint16_t>(index)};
        if (!down) {
            release(source, out);
            return;
        }
        static constexpr int kKeys[kTouchControls] = {key::Left, key::Right, key::Space, key::X, key::Enter};
        press(source, kKeys[index], out);
    }

    // The focus went away and the game's queue let go of every key: so does the map.
    void forgetHeld() { holds_.clear(); }

private:
    static constexpr unsigned kPads = 8;
    static constexpr std::uint8_t kKey = 0, kButton = 1, kAxis = 2, kTouch = 3;

    struct Source {
        std::uint8_t kind = kKey;
        std::uint8_t pad = 0;
        std::uint16_t index = 0;
        friend bool operator==(const Source& p, const Source& q) {
            return p.kind == q.kind && p.pad == q.pad && p.index == q.index;
        }
    };
    struct Hold {
        Source source;
        int key;
    };
    // Button numbers by layout. Linux: Xbox-style pads (and most others) number the face
    // buttons bottom, right, left, top and Start 7; Sony's number them bottom, right,
    // top, left and Options 9; the d-pad is an axis. The browser's standard layout:
    // bottom, right, left, top, Start 9, and the d-pad's left and right are buttons 14
    // and 15.
    static constexpr unsigned kNone = ~0u;
    struct Buttons {
        unsigned jump, useLeft, useRight, start, left, right;
    };
    static constexpr Buttons kButtons[] = {
        {0, 2, 1, 7, kNone, kNone},  // Xbox
        {0, 3, 1, 9, kNone, kNone},  // Sony
        {0, 2, 1, 9, 14, 15},        // Standard
    };

    static int gameKey(int code) {
        if (code == key::Up || code == key::W || code == key::Z) return key::Space;
        if (code == key::A) return key::Left;
        if (code == key::D) return key::Right;
        return code;
    }
    static Source keySource(int code) { return {kKey, 0, static_cast<std::uint16_t>(code)}; }
    static Source padSource(unsigned pad, std::uint8_t kind, unsigned index) {
        return {kind, static_cast<std::uint8_t>(pad), static_cast<std::uint16_t>(index)};
    }

    const Hold* find(const Source& source) const {
        auto it = std::find_if(holds_.begin(), holds_.end(),
                               [&](const Hold& h) { return h.source == source; });
        return it == holds_.end() ? nullptr : &*it;
    }
    bool keyHeld(int k) const {
        return std::any_of(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.key == k; });
    }
    void press(const Source& source, int k, std::vector<Event>& out) {
        if (find(source) != nullptr) return;
        if (!keyHeld(k)) out.push_back({EventType::KeyPressed, k});
        holds_.push_back({source, k});
    }
    void release(const Source& source, std::vector<Event>& out) {
        auto it = std::find_if(holds_.begin(), holds_.end(),
                               [&](const Hold& h) { return h.source == source; });
        if (it == holds_.end()) return;
        const int k = it->key;
        holds_.erase(it);
        if (!keyHeld(k)) out.push_back({EventType::KeyReleased, k});
    }

    std::vector<Hold> holds_;
    PadLayout layouts_[kPads] = {};
};

}  // namespace quill
