// Controls.h — which keys and gamepad buttons the player uses for what: the one table of
// the player's controls, shared by the desktop window and the page. The input map
// (InputMap.h) turns it into the game's own keys, so that the rules, the recordings and
// the traces see the same keys whatever the player chose.
//
// Eight actions, each with up to four keys (the way we have always played has four for
// Jump) and up to two gamepad buttons: walk left and right, jump, use the item, start
// (skip the title and the story), mute, fullscreen and quit. Three presets: the current
// one, a left-handed one and one for one hand on the right of the keyboard. A key or a
// button does one action at most: binding it to another takes it from the first, and the
// player is told. F1 (and a gamepad's Back button) open the settings and are no action's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill {

enum class Action : std::uint8_t { WalkLeft, WalkRight, Jump, Use, Start, Mute, Fullscreen, Quit };
constexpr std::size_t kActions = 8;

// A gamepad's buttons by where they sit (the same on every maker's pad): the four face
// buttons, the shoulders, Back and Start, and the d-pad (an axis on Linux, buttons in a
// browser; both count as these four).
enum class PadButton : std::uint8_t {
    South, East, West, North, LeftShoulder, RightShoulder, Back, Start, Up, Down, Left, Right
};
constexpr std::size_t kPadButtons = 12;

// A key, with or without an Alt key held (Alt+Enter).
struct KeyChord {
    int code = -1;  // Keys.h
    bool alt = false;
    friend bool operator==(const KeyChord& p, const KeyChord& q) { return p.code == q.code && p.alt == q.alt; }
    friend bool operator!=(const KeyChord& p, const KeyChord& q) { return !(p == q); }
};

// What one action is done with.
struct Binding {
    std::vector<KeyChord> keys;
    std::vector<PadButton> buttons;
    friend bool operator==(const Binding& p, const Binding& q) { return p.keys == q.keys && p.buttons == q.buttons; }
};

enum class Preset : std::uint8_t { Current, LeftHanded, OneHandedRight };
constexpr std::size_t kPresets = 3;

class Controls {
public:
    static constexpr std::size_t kMaxKeys = 4;
    static constexpr std::size_t kMaxButtons = 2;

    // The current preset.
    Controls();
    static Controls preset(Preset preset);

    const Binding& of(Action action) const { return bindings_[static_cast<std::size_t>(action)]; }

    // The action a key does (`alt`: an Alt key is held with it: Alt+Enter is looked for
    // first, then Enter), or nothing.
    std::optional<Action> actionOfKey(int code, bool alt) const;
    std::optional<Action> actionOfButton(PadButton button) const;

    // Puts `key` in place `slot` of `action` (a slot past the last key adds one), taking it
    // from whichever action had it. Returns what the player is told: "" when nothing
    // needs saying, "X moved from Use to Jump", or why it cannot be done ("F1 opens the
    // settings"), in which case nothing changes.
    std::string bindKey(Action action, std::size_t slot, KeyChord key);
    std::string bindButton(Action action, std::size_t slot, PadButton button);
    // Takes the key (or button) in place `slot` away from `action`, if there is one.
    void clearKey(Action action, std::size_t slot);
    void clearButton(Action action, std::size_t slot);

    // The preset these controls are exactly, if any.
    std::optional<Preset> matchingPreset() const;

    friend bool operator==(const Controls& p, const Controls& q) { return p.bindings_ == q.bindings_; }
    friend bool operator!=(const Controls& p, const Controls& q) { return !(p == q); }

private:
    explicit Controls(std::array<Binding, kActions> bindings) : bindings_(std::move(bindings)) {}
    Binding& at(Action action) { return bindings_[static_cast<std::size_t>(action)]; }
    std::array<Binding, kActions> bindings_;
};

// Why a key can never be bound ("F1 opens the settings"), or "" when it can.
std::string reservedKey(KeyChord key);
std::string reservedButton(PadButton button);

// What is wrong with a set of controls, one sentence each: a key or a button that two
// actions have ("X is both Jump's and Use's"), and a game action nothing does ("Jump has
// no key and no button"). Nothing for controls that can be played with.
std::vector<std::string> controlProblems(const Controls& controls);

// --- names -------------------------------------------------------------------------------
// The settings file's word for an action ("walk-left"), and the player's ("Walk left").
std::string_view actionName(Action action);
std::string_view actionTitle(Action action);
std::optional<Action> actionFromName(std::string_view name);
// "current", "left-handed", "one-handed-right"; and "As before", "Left-handed", ...
std::string_view presetName(Preset preset);
std::string_view presetTitle(Preset preset);
std::optional<Preset> presetFromName(std::string_view name);
// A key as Keys.h names it, "Alt+" before it for a chord; read back, the manual's "Esc"
// too. A name the game does not know reads as nothing.
std::string keyChordName(KeyChord key);
std::optional<KeyChord> keyChordFromName(std::string_view name);
// "PadSouth", "PadStart", "PadLeft", ...
std::string_view padButtonName(PadButton button);
std::optional<PadButton> padButtonFromName(std::string_view name);

}  // namespace quill
