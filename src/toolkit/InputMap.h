// InputMap.h — what the player's keys and gamepads mean to the game.
//
// The game's rules know a handful of keys (Left, Right, Space, X, C, and any key for the
// screens). The player's controls (Controls.h: the current preset, unless the player chose
// others) say which keys and buttons walk, jump, use the item and start; the map turns
// each into the game key of its action: walking left is Left, right is Right, jumping
// Space, using X (C stays C, as it always has) and starting Enter, whatever key does it.
// A key that no action has reaches the game as itself (any key skips the title), except
// that a key the rules read (Left, Right, Space, X, C) reaches it as a key without a name
// when it is no longer the one that does its action, so that it cannot walk, jump or use.
// The window's own keys (fullscreen, mute, quit, and F1 for the settings) never reach
// the rules. The gamepad's left stick always walks.
//
// Two options save holding a key down (the rules still read held keys): "walk without
// holding" (a tap of a walk key starts walking that way; a tap of it or of the other
// stops), and "use without holding" (a tap holds the use key until the item is used, or
// Vodiv walks away from it, or the room changes; a second tap lets go). What lets go of the
// use key is seen in the state after each frame: the front end calls frameDone.
//
// Called by the desktop window and by the page for every keyboard and gamepad event as it
// arrives; the events it hands back go into the game's own queue (EventQueue), so
// recordings and traces see only the game's keys. A game key is held while any of the
// controls that press it is held: its press goes out when the first goes down, its
// release when the last comes up. Gamepads number their buttons differently by source:
// Linux numbers an Xbox-style pad's (and most others') one way and a Sony pad's another,
// and the browser's Gamepad API has its "standard" layout (with the d-pad as buttons);
// the map translates each into the buttons by place (PadButton). A touch screen's
// on-screen controls are one more source, like a gamepad: each control holds its game key
// while a finger is on it. No library of either platform here, so the table is tested on
// its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/Frame.h"
#include "game/GameState.h"
#include "toolkit/Controls.h"

namespace quill {

// What a key does to the window instead of reaching the game.
enum class WindowAction : std::uint8_t { None, ToggleFullscreen, ToggleMute, Quit, Settings };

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

// The options that save holding keys down.
struct HoldFree {
    bool walk = false;  // walk without holding
    bool use = false;   // use without holding
};

class InputMap {
public:
    // Stick and d-pad positions run from -100 (left) to 100 (right); a position nearer
    // the centre than this holds nothing, so a worn stick at rest does not walk.
    static constexpr float kDeadZone = 30;
    static constexpr unsigned kSonyVendor = 0x054c;
    static constexpr unsigned kPads = 8;

    InputMap() = default;
    explicit InputMap(Controls controls, HoldFree holdFree = {}) : controls_(std::move(controls)), holdFree_(holdFree) {}

    // New controls or options: every game key held is let go first (its releases into
    // `out`), so that nothing stays held that no control holds any more.
    void setControls(const Controls& controls, std::vector<Event>& out);
    void setHoldFree(HoldFree holdFree, std::vector<Event>& out);
    const Controls& controls() const { return controls_; }
    HoldFree holdFree() const { return holdFree_; }

    // A keyboard key went down (`alt`: an Alt key is held with it). Appends the game's
    // events to `out` and says what the window should do.
    WindowAction keyPressed(int code, bool alt, std::vector<Event>& out);
    void keyReleased(int code, std::vector<Event>& out);

    // The layout Linux gives the pads of a maker.
    static PadLayout linuxLayout(unsigned vendorId) {
        return vendorId == kSonyVendor ? PadLayout::Sony : PadLayout::Xbox;
    }
    // The button at its place of a pad's button number in a layout, if it is one of ours.
    static std::optional<PadButton> padButtonOf(PadLayout layout, unsigned button);
    // The d-pad's (PovX, PovY) or the left stick's (X, Y) direction at `position`, as a
    // d-pad button; nothing inside the dead zone and on every other axis.
    static std::optional<PadButton> padDirection(PadAxis axis, float position);

    // A gamepad was plugged in (or found at start-up), with its button layout.
    void padConnected(unsigned pad, PadLayout layout) {
        if (pad < kPads) layouts_[pad] = layout;
    }
    PadLayout padLayout(unsigned pad) const { return pad < kPads ? layouts_[pad] : PadLayout::Xbox; }

    WindowAction padButton(unsigned pad, unsigned button, bool down, std::vector<Event>& out);
    // The left stick (X) walks; the d-pad (PovX, PovY, where it is an axis) is four
    // buttons; every other axis does nothing.
    WindowAction padAxis(unsigned pad, PadAxis axis, float position, std::vector<Event>& out);
    // Unplugged: every key it held is released.
    void padDisconnected(unsigned pad, std::vector<Event>& out);

    // An on-screen control went down (the first finger on it) or up (the last finger off).
    void touch(TouchControl control, bool down, std::vector<Event>& out);

    // After each frame of the game, its state: lets go of what "use without holding" and
    // "walk without holding" hold once the item is used, Vodiv walks away from it, the
    // room changes or play is not on (the title, the story, the ending).
    void frameDone(const GameState& state, std::vector<Event>& out);

    // Lets go of every game key held (the settings opened over the game).
    void releaseAll(std::vector<Event>& out);
    // The focus went away and the game's queue let go of every key: so does the map.
    void forgetHeld() { holds_.clear(); }

private:
    static constexpr std::uint8_t kKey = 0, kButton = 1, kAxis = 2, kTouch = 3, kLatch = 4;
    static constexpr std::uint16_t kWalkLatch = 0, kUseLatch = 1;
    static constexpr int kNoName = -1;  // a key that reaches the game without a name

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

    static Source keySource(int code) { return {kKey, 0, static_cast<std::uint16_t>(code)}; }
    static Source padSource(unsigned pad, std::uint8_t kind, unsigned index) {
        return {kind, static_cast<std::uint8_t>(pad), static_cast<std::uint16_t>(index)};
    }
    static constexpr Source latch(std::uint16_t which) { return {kLatch, 0, which}; }

    // A pad's button (or a d-pad direction) went down.
    WindowAction buttonDown(const Source& source, PadButton button, std::vector<Event>& out);
    // What a control of `action` does when it goes down: holds game key `k` (or starts
    // and stops a latch, with the options on), or acts on the window.
    WindowAction actionDown(const Source& source, Action action, int k, std::vector<Event>& out);
    void toggle(std::uint16_t which, int k, std::vector<Event>& out);

    const Hold* find(const Source& source) const;
    bool keyHeld(int k) const;
    void press(const Source& source, int k, std::vector<Event>& out);
    void release(const Source& source, std::vector<Event>& out);

    Controls controls_;
    HoldFree holdFree_;
    std::vector<Hold> holds_;
    std::array<PadLayout, kPads> layouts_{};
    // Each pad's d-pad as axes (Linux): the direction held on each.
    std::array<std::array<std::optional<PadButton>, 2>, kPads> pov_{};
    // The state after the last frame: play on or not, in which room; whether each latch
    // was made during play; how far Vodiv stood from the item ("use without holding").
    bool inPlay_ = false;
    int room_ = 0;
    bool walkLatchedInPlay_ = false;
    bool useLatchedInPlay_ = false;
    float itemDistance_ = 0;
};

}  // namespace quill
