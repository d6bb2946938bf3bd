// Controls.cpp — the presets, binding and the names of the player's controls.
#include "toolkit/Controls.h"

#include <algorithm>

#include "game/Keys.h"

namespace quill {
namespace {

constexpr std::string_view kActionNames[kActions] = {"walk-left", "walk-right", "jump", "use",
                                                      "start",     "mute",       "fullscreen", "quit"};
constexpr std::string_view kActionTitles[kActions] = {"Walk left", "Walk right", "Jump",       "Use",
                                                       "Start",     "Mute",       "Fullscreen", "Quit"};
constexpr std::string_view kPresetNames[kPresets] = {"current", "left-handed", "one-handed-right"};
constexpr std::string_view kPresetTitles[kPresets] = {"As before", "Left-handed", "One hand, right"};
constexpr std::string_view kPadNames[kPadButtons] = {"PadSouth", "PadEast", "PadWest", "PadNorth",
                                                     "PadL",     "PadR",    "PadBack", "PadStart",
                                                     "PadUp",    "PadDown", "PadLeft", "PadRight"};
constexpr std::string_view kAltPrefix = "Alt+";

// A key by its name in Keys.h (every name used here is one).
KeyChord named(std::string_view name, bool alt = false) { return KeyChord{keyFromName(name).value_or(-1), alt}; }

std::string_view titleOf(Action action) { return kActionTitles[static_cast<std::size_t>(action)]; }

// Without one of these the game cannot be played.
bool isGameAction(Action action) {
    return action == Action::WalkLeft || action == Action::WalkRight || action == Action::Jump ||
           action == Action::Use;
}

// What every preset shares: the gamepad as it has always been, and the window's keys.
std::array<Binding, kActions> common() {
    std::array<Binding, kActions> b;
    const auto at = [&b](Action a) -> Binding& { return b[static_cast<std::size_t>(a)]; };
    at(Action::WalkLeft).buttons = {PadButton::Left};
    at(Action::WalkRight).buttons = {PadButton::Right};
    at(Action::Jump).buttons = {PadButton::South};
    at(Action::Use).buttons = {PadButton::West, PadButton::East};
    at(Action::Start).buttons = {PadButton::Start};
    at(Action::Start).keys = {named("Enter")};
    at(Action::Mute).keys = {named("M")};
    at(Action::Fullscreen).keys = {named("F11"), named("Enter", true)};
    at(Action::Quit).keys = {named("Escape")};
    return b;
}

template <class Item>
std::optional<Action> holder(const std::array<Binding, kActions>& bindings, const Item& item,
                             std::vector<Item> Binding::*list) {
    for (std::size_t a = 0; a < kActions; ++a) {
        const std::vector<Item>& items = bindings[a].*list;
        if (std::find(items.begin(), items.end(), item) != items.end()) return static_cast<Action>(a);
    }
    return std::nullopt;
}

// Puts `item` in place `slot` of `list`, taking it from whoever had it.
template <class Item>
std::string bindInto(std::array<Binding, kActions>& bindings, Action action, std::size_t slot, const Item& item,
                 std::vector<Item> Binding::*list, std::size_t most, const std::string& name) {
    std::vector<Item>& mine = bindings[static_cast<std::size_t>(action)].*list;
    if (std::find(mine.begin(), mine.end(), item) != mine.end()) return "";
    std::string said;
    if (const std::optional<Action> from = holder(bindings, item, list)) {
        std::vector<Item>& theirs = bindings[static_cast<std::size_t>(*from)].*list;
        theirs.erase(std::find(theirs.begin(), theirs.end(), item));
        said = name + " moved from " + std::string(titleOf(*from)) + " to " + std::string(titleOf(action));
    }
    if (slot < mine.size()) mine[slot] = item;
    else if (mine.size() < most) mine.push_back(item);
    else mine.back() = item;
    return said;
}

}  // namespace

Controls::Controls() : Controls(preset(Preset::Current)) {}

Controls Controls::preset(Preset which) {
    std::array<Binding, kActions> b = common();
    const auto keys = [&b](Action a, std::vector<KeyChord> list) { b[static_cast<std::size_t>(a)].keys = std::move(list); };
    switch (which) {
    case Preset::Current:
        keys(Action::WalkLeft, {named("Left"), named("A")});
        keys(Action::WalkRight, {named("Right"), named("D")});
        keys(Action::Jump, {named("Space"), named("Up"), named("W"), named("Z")});
        keys(Action::Use, {named("X"), named("C")});
        break;
    case Preset::LeftHanded:
        // The left hand walks; the right jumps and uses, on the mirror of Z, X and C.
        keys(Action::WalkLeft, {named("A")});
        keys(Action::WalkRight, {named("D")});
        keys(Action::Jump, {named("Space"), named("Slash"), named("W")});
        keys(Action::Use, {named("Period"), named("Comma")});
        break;
    case Preset::OneHandedRight:
        // The arrows and the number pad: Up jumps, Down uses.
        keys(Action::WalkLeft, {named("Left"), named("Numpad4")});
        keys(Action::WalkRight, {named("Right"), named("Numpad6")});
        keys(Action::Jump, {named("Up"), named("Numpad8")});
        keys(Action::Use, {named("Down"), named("Numpad5"), named("Numpad2")});
        keys(Action::Start, {named("Enter"), named("Numpad0")});
        keys(Action::Mute, {named("M"), named("Delete")});
        keys(Action::Quit, {named("Escape"), named("Backspace")});
        break;
    }
    return Controls(std::move(b));
}

std::optional<Action> Controls::actionOfKey(int code, bool alt) const {
    if (alt)
        if (const auto a = holder(bindings_, KeyChord{code, true}, &Binding::keys)) return a;
    return holder(bindings_, KeyChord{code, false}, &Binding::keys);
}

std::optional<Action> Controls::actionOfButton(PadButton button) const {
    return holder(bindings_, button, &Binding::buttons);
}

std::string Controls::bindKey(Action action, std::size_t slot, KeyChord key) {
    if (std::string why = reservedKey(key); !why.empty()) return why;
    return bindInto(bindings_, action, slot, key, &Binding::keys, kMaxKeys, keyChordName(key));
}

std::string Controls::bindButton(Action action, std::size_t slot, PadButton button) {
    if (std::string why = reservedButton(button); !why.empty()) return why;
    return bindInto(bindings_, action, slot, button, &Binding::buttons, kMaxButtons, std::string(padButtonName(button)));
}

void Controls::clearKey(Action action, std::size_t slot) {
    std::vector<KeyChord>& keys = at(action).keys;
    if (slot < keys.size()) keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(slot));
}

void Controls::clearButton(Action action, std::size_t slot) {
    std::vector<PadButton>& buttons = at(action).buttons;
    if (slot < buttons.size()) buttons.erase(buttons.begin() + static_cast<std::ptrdiff_t>(slot));
}

std::optional<Preset> Controls::matchingPreset() const {
    for (std::size_t p = 0; p < kPresets; ++p)
        if (preset(static_cast<Preset>(p)) == *this) return static_cast<Preset>(p);
    return std::nullopt;
}

std::string reservedKey(KeyChord key) {
    if (key.code < 0 || key.code >= key::Count) return "a key the game has no name for cannot be used";
    if (key.code == key::F1) return "F1 opens the settings";
    if (key.code == key::LAlt || key.code == key::RAlt) return "an Alt key goes only with another key";
    return "";
}

std::string reservedButton(PadButton button) {
    if (button == PadButton::Back) return "the pad's Back button opens the settings";
    return "";
}

std::vector<std::string> controlProblems(const Controls& controls) {
    std::vector<std::string> problems;
    const auto both = [&](const std::string& name, std::size_t a, std::size_t b) {
        problems.push_back(name + " is both " + std::string(kActionTitles[a]) + "'s and " +
                           std::string(kActionTitles[b]) + "'s");
    };
    for (std::size_t a = 0; a < kActions; ++a)
        for (std::size_t b = a + 1; b < kActions; ++b) {
            const Binding& p = controls.of(static_cast<Action>(a));
            const Binding& q = controls.of(static_cast<Action>(b));
            for (const KeyChord& key : p.keys)
                if (std::find(q.keys.begin(), q.keys.end(), key) != q.keys.end()) both(keyChordName(key), a, b);
            for (const PadButton button : p.buttons)
                if (std::find(q.buttons.begin(), q.buttons.end(), button) != q.buttons.end())
                    both(std::string(padButtonName(button)), a, b);
        }
    for (std::size_t a = 0; a < kActions; ++a) {
        const Binding& b = controls.of(static_cast<Action>(a));
        if (isGameAction(static_cast<Action>(a)) && b.keys.empty() && b.buttons.empty())
            problems.push_back(std::string(kActionTitles[a]) + " has no key and no button");
    }
    return problems;
}

std::string_view actionName(Action action) { return kActionNames[static_cast<std::size_t>(action)]; }
std::string_view actionTitle(Action action) { return titleOf(action); }

std::optional<Action> actionFromName(std::string_view name) {
    for (std::size_t a = 0; a < kActions; ++a)
        if (kActionNames[a] == name) return static_cast<Action>(a);
    return std::nullopt;
}

std::string_view presetName(Preset preset) { return kPresetNames[static_cast<std::size_t>(preset)]; }
std::string_view presetTitle(Preset preset) { return kPresetTitles[static_cast<std::size_t>(preset)]; }

std::optional<Preset> presetFromName(std::string_view name) {
    for (std::size_t p = 0; p < kPresets; ++p)
        if (kPresetNames[p] == name) return static_cast<Preset>(p);
    return std::nullopt;
}

std::string keyChordName(KeyChord key) { return (key.alt ? std::string(kAltPrefix) : std::string()) + keyName(key.code); }

std::optional<KeyChord> keyChordFromName(std::string_view name) {
    KeyChord key;
    if (name.substr(0, kAltPrefix.size()) == kAltPrefix) {
        key.alt = true;
        name.remove_prefix(kAltPrefix.size());
    }
    const std::optional<int> code = name == "Esc" ? keyFromName("Escape") : keyFromName(name);
    if (!code) return std::nullopt;
    key.code = *code;
    return key;
}

std::string_view padButtonName(PadButton button) { return kPadNames[static_cast<std::size_t>(button)]; }

std::optional<PadButton> padButtonFromName(std::string_view name) {
    for (std::size_t b = 0; b < kPadButtons; ++b)
        if (kPadNames[b] == name) return static_cast<PadButton>(b);
    return std::nullopt;
}

}  // namespace quill
