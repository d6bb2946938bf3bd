// Settings.cpp — reading and writing the settings' text.
#include "toolkit/Settings.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quill {
namespace {

constexpr std::string_view kCaptionPlaces[] = {"off", "over", "below"};
constexpr std::string_view kSpeed = "speed", kWalk = "walk-without-holding", kUse = "use-without-holding",
                           kCaptions = "large-captions", kMusic = "music-volume", kEffects = "effects-volume",
                           kPreset = "preset";
constexpr std::string_view kOtherSettings[] = {kSpeed, kWalk, kUse, kCaptions, kMusic, kEffects};

std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0;;) {
        at = s.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) return out;
        const std::size_t end = std::min(s.find_first_of(" \t", at), s.size());
        out.push_back(s.substr(at, end - at));
        at = end;
    }
}

std::optional<int> wholeNumber(std::string_view s, int low, int high) {
    if (s.empty() || s.size() > 3) return std::nullopt;
    int n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return std::nullopt;
    return n;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string settingNames() {
    std::string names;
    for (std::size_t a = 0; a < kActions; ++a) names += std::string(actionName(static_cast<Action>(a))) + ", ";
    for (const std::string_view s : kOtherSettings) names += std::string(s) + (s == kEffects ? "" : ", ");
    return names;
}

// Reads the settings line by line, into `s`.
class Reader {
public:
    explicit Reader(Settings& s) : s_(s) {}

    // One line's setting; the problem with it, or "".
    std::string line(int number, std::string_view name, std::string_view value) {
        line_ = number;
        if (const int before = seen(name)) return std::string(name) + " is set twice (first on line " + std::to_string(before) + ")";
        seen_.push_back({std::string(name), number});
        if (name == kPreset) return preset(value);
        if (const std::optional<Action> action = actionFromName(name)) return binding(*action, value);
        if (name == kSpeed) {
            const std::optional<int> n = wholeNumber(value, kSlowestSpeed, kFullSpeed);
            if (!n || !isGameSpeed(*n)) return "the speed is 50, 60, 70, 80, 90 or 100, not " + quoted(value);
            s_.speed = *n;
            return "";
        }
        if (name == kWalk || name == kUse) {
            if (value != "on" && value != "off") return std::string(name) + " is on or off, not " + quoted(value);
            (name == kWalk ? s_.holdFree.walk : s_.holdFree.use) = value == "on";
            return "";
        }
        if (name == kCaptions) {
            for (std::size_t p = 0; p < std::size(kCaptionPlaces); ++p)
                if (value == kCaptionPlaces[p]) {
                    s_.captions = static_cast<CaptionPlace>(p);
                    return "";
                }
            return "large-captions is off, over or below, not " + quoted(value);
        }
        if (name == kMusic || name == kEffects) {
            const std::optional<int> n = wholeNumber(value, 0, Settings::kMaxVolume);
            if (!n) return std::string(name) + " is a whole number from 0 to 100, not " + quoted(value);
            (name == kMusic ? s_.musicVolume : s_.effectsVolume) = *n;
            return "";
        }
        return quoted(name) + " is no setting (the settings are " + settingNames() + ")";
    }

private:
    int seen(std::string_view name) const {
        for (const auto& [n, line] : seen_)
            if (n == name) return line;
        return 0;
    }

    std::string preset(std::string_view value) {
        for (std::size_t a = 0; a < kActions; ++a)
            if (fromLine_[a] != 0) return "the preset comes before the actions it changes";
        const std::optional<Preset> p = presetFromName(value);
        if (!p) return quoted(value) + " is no preset (current, left-handed, one-handed-right)";
        s_.controls = Controls::preset(*p);
        return "";
    }

    // An action's line: what it names is its own, taken from an action that had it by
    // default; an action named on an earlier line keeps what it was given.
    std::string binding(Action action, std::string_view value) {
        Controls& c = s_.controls;
        const std::size_t mine = static_cast<std::size_t>(action);
        // Empty the action first (nothing in it is taken from anyone).
        while (!c.of(action).keys.empty()) c.clearKey(action, 0);
        while (!c.of(action).buttons.empty()) c.clearButton(action, 0);
        fromLine_[mine] = line_;
        for (const std::string_view word : words(value)) {
            const std::optional<PadButton> button = padButtonFromName(word);
            const std::optional<KeyChord> key = button ? std::nullopt : keyChordFromName(word);
            if (!button && !key)
                return quoted(word) + " is no key or button the game knows (keys as the manual names them: Left, "
                                      "Space, A, F11, Alt+Enter; buttons PadSouth, PadStart, PadLeft...)";
            const std::string why = button ? reservedButton(*button) : reservedKey(*key);
            if (!why.empty()) return quoted(word) + ": " + why;
            const std::optional<Action> holder = button ? c.actionOfButton(*button) : c.actionOfKey(key->code, key->alt);
            const bool exact = button || (holder && std::find(c.of(*holder).keys.begin(), c.of(*holder).keys.end(),
                                                              *key) != c.of(*holder).keys.end());
            if (holder && exact) {
                if (*holder == action) return quoted(word) + " is named twice";
                const int there = fromLine_[static_cast<std::size_t>(*holder)];
                if (there != 0)
                    return quoted(word) + " is already " + std::string(actionName(*holder)) + "'s (line " +
                           std::to_string(there) + ")";
            }
            if (button && c.of(action).buttons.size() >= Controls::kMaxButtons)
                return std::string(actionName(action)) + " takes at most two gamepad buttons";
            if (key && c.of(action).keys.size() >= Controls::kMaxKeys)
                return std::string(actionName(action)) + " takes at most four keys";
            const std::size_t end = button ? c.of(action).buttons.size() : c.of(action).keys.size();
            if (button) c.bindButton(action, end, *button);
            else c.bindKey(action, end, *key);
            if (holder && exact && *holder != action) {
                const Binding& left = c.of(*holder);
                if (left.keys.empty() && left.buttons.empty() && gameAction(*holder))
                    return "taking " + quoted(word) + " leaves " + std::string(actionName(*holder)) +
                           " with no key and no button";
            }
        }
        if (gameAction(action) && c.of(action).keys.empty() && c.of(action).buttons.empty())
            return std::string(actionName(action)) + " needs a key or a button";
        return "";
    }

    static bool gameAction(Action a) {
        return a == Action::WalkLeft || a == Action::WalkRight || a == Action::Jump || a == Action::Use;
    }

    Settings& s_;
    int line_ = 0;
    std::array<int, kActions> fromLine_{};
    std::vector<std::pair<std::string, int>> seen_;
};

}  // namespace

std::string_view captionPlaceName(CaptionPlace place) { return kCaptionPlaces[static_cast<std::size_t>(place)]; }

std::optional<Settings> parseSettings(std::string_view text, SettingsProblem& problem) {
    Settings settings;
    Reader reader(settings);
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        std::string why;
        if (equals == std::string_view::npos) {
            why = "a setting is 'NAME = VALUE', not " + quoted(line);
        } else {
            const std::string_view name = trimmed(line.substr(0, equals));
            const std::string_view value = trimmed(line.substr(equals + 1));
            why = reader.line(number, name, value);
        }
        if (!why.empty()) {
            problem = SettingsProblem{number, why};
            return std::nullopt;
        }
    }
    return settings;
}

std::string formatSettings(const Settings& s) {
    std::string text = "# Quillibrant's settings: docs/playing.md, \"Settings\", says what each line does.\n";
    for (std::size_t a = 0; a < kActions; ++a) {
        const Action action = static_cast<Action>(a);
        text += std::string(actionName(action)) + " =";
        for (const KeyChord& k : s.controls.of(action).keys) text += " " + keyChordName(k);
        for (const PadButton b : s.controls.of(action).buttons) text += " " + std::string(padButtonName(b));
        text += '\n';
    }
    const auto onOff = [](bool on) { return on ? "on" : "off"; };
    text += std::string(kSpeed) + " = " + std::to_string(s.speed) + '\n';
    text += std::string(kWalk) + " = " + onOff(s.holdFree.walk) + '\n';
    text += std::string(kUse) + " = " + onOff(s.holdFree.use) + '\n';
    text += std::string(kCaptions) + " = " + std::string(captionPlaceName(s.captions)) + '\n';
    text += std::string(kMusic) + " = " + std::to_string(s.musicVolume) + '\n';
    text += std::string(kEffects) + " = " + std::to_string(s.effectsVolume) + '\n';
    return text;
}

}  // namespace quill
