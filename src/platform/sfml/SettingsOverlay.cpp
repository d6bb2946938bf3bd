// SettingsOverlay.cpp — see SettingsOverlay.h.
#include "platform/sfml/SettingsOverlay.h"

#include <algorithm>

#include "game/Keys.h"

namespace quill {
namespace {

constexpr std::size_t kActionRows = kActions;
// The 7 must equal the length of kAfter in kind(), which gives the rows below the actions in
// screen order. A row added there without raising this count is never reached, and a count raised
// alone repeats Reset at the bottom.
constexpr std::size_t kRows = 1 + kActionRows + 7;  // the preset, the actions, speed .. volumes, reset
constexpr int kVolumeStep = 10;

constexpr unsigned kSize = 12;
constexpr float kGap = 3, kPadX = 12, kPadY = 5;
constexpr float kLeft = 16, kWidth = kPictureWidth - 2 * kLeft;
constexpr float kValuesAt = 210;  // the values' column, from the band's left
constexpr Color kPlain{255, 255, 255, 255};
constexpr Color kChosen{255, 224, 96, 255};
constexpr Color kTitle{150, 200, 255, 255};
constexpr Color kNotice{255, 180, 110, 255};
constexpr Color kBand{0, 0, 0, 235};

std::string percent(int n) { return std::to_string(n) + " %"; }
std::string onOff(bool on) { return on ? "on" : "off"; }

}  // namespace

// Works on a copy: the caller applies settings() whenever a move returns true. Clearing waiting_
// matters to a forced close too, which opens the overlay again on repaired controls and must then
// be able to shut it with one Close.
void SettingsOverlay::open(const Settings& settings, bool speedFixed) {
    settings_ = settings;
    speedFixed_ = speedFixed;
    open_ = true;
    waiting_ = false;
    row_ = 0;
    place_ = 0;
    notice_.clear();
}

std::size_t SettingsOverlay::rows() const { return kRows; }

// Maps a screen row to what it edits. With N actions, row 0 is the preset, rows 1 to N are
// actions, row N + 1 gives index 0 (Speed) and row N + 7 gives index 6 (Reset). The min keeps a
// larger row on Reset instead of reading past the table.
SettingsOverlay::Row SettingsOverlay::kind(std::size_t row) const {
    if (row == 0) return Row::Preset;
    if (row <= kActionRows) return Row::Action;
    static constexpr Row kAfter[] = {Row::Speed, Row::WalkFree, Row::UseFree, Row::Captions,
                                     Row::Music, Row::Effects,  Row::Reset};
    return kAfter[std::min(row - kActionRows - 1, std::size(kAfter) - 1)];
}

// Only for rows that kind() calls Action: row 1 is the action with value 0, and row 0 would wrap
// round to a huge number.
Action SettingsOverlay::actionOf(std::size_t row) const { return static_cast<Action>(row - 1); }

// Counts the stops of Left and Right on an action's row, where a list that is not full has one
// extra stop for adding. With two keys and one button, neither list full, places 0 and 1 are the
// keys, 2 the free key, 3 the button and 4 the free button: five in all.
std::size_t SettingsOverlay::places(Action action) const {
    const Binding& b = settings_.controls.of(action);
    const std::size_t keys = std::min(b.keys.size() + 1, Controls::kMaxKeys);
    return keys + std::min(b.buttons.size() + 1, Controls::kMaxButtons);
}

// The free key place counts as a key place, so place == keys.size() is true here until the keys
// are full.
bool SettingsOverlay::isKeyPlace(Action action, std::size_t place) const {
    return place < std::min(settings_.controls.of(action).keys.size() + 1, Controls::kMaxKeys);
}

// Only for a place that isKeyPlace() refuses, as the unsigned subtraction would wrap otherwise. In
// the example at places(), place 3 gives slot 0 and place 4 gives slot 1, the free one.
std::size_t SettingsOverlay::buttonSlot(Action action, std::size_t place) const {
    return place - std::min(settings_.controls.of(action).keys.size() + 1, Controls::kMaxKeys);
}

// Keys, gamepad buttons and stick pushes all end up here unless they are being bound. True means
// only that the settings changed; closing returns false, so the caller has to ask isOpen()
// afterwards.
bool SettingsOverlay::move(Move m) {
    if (!open_) return false;
    // While a key is awaited the row and place must stay put, because chosen() reads them to know
    // what to bind. Close therefore ends the wait, not the overlay.
    if (waiting_) {
        if (m == Move::Close) {
            waiting_ = false;
            notice_ = "Left as it was";
        }
        return false;
    }
    notice_.clear();
    const Row r = kind(row_);
    switch (m) {
    case Move::Up:
    case Move::Down:
        // Up adds rows() - 1 instead of taking one away, which would wrap the unsigned row below
        // zero: from row 0 it lands on the last row. The place starts again at 0 since the new row
        // may have fewer places.
        row_ = (row_ + (m == Move::Up ? rows() - 1 : 1)) % rows();
        place_ = 0;
        return false;
    case Move::Left:
    case Move::Right:
        if (r == Row::Action) {
            const std::size_t n = places(actionOf(row_));
            place_ = (place_ + (m == Move::Left ? n - 1 : 1)) % n;
            return false;
        }
        return change(m == Move::Left ? -1 : 1);
    case Move::Choose:
        if (r == Row::Action) {
            waiting_ = true;
            notice_ = "Press a key or button for " + std::string(actionTitle(actionOf(row_))) + " (Esc: no change)";
            return false;
        }
        if (r == Row::Reset) {
            // The defaults include a speed, so a fixed one is carried across the reset.
            const int speed = settings_.speed;
            settings_ = Settings{};
            if (speedFixed_) settings_.speed = speed;
            notice_ = "Every setting is back to its default";
            return true;
        }
        // Enter acts as Right does, so it goes round the presets and captions but stops at the top
        // of the speed and the volumes.
        return change(1);
    // The row is tested first because clear() takes row_ for an action's row.
    case Move::Clear: return r == Row::Action && clear();
    case Move::Close: {
        // Controls with a problem keep the overlay open, so the player cannot return to a game
        // that cannot be played.
        const std::vector<std::string> problems = controlProblems(settings_.controls);
        if (!problems.empty()) {
            notice_ = problems.front() + " (give it one, or Reset)";
            return false;
        }
        open_ = false;
        return false;
    }
    }
    return false;
}

// The fixed keys are tried before the player's own, so the overlay can be worked however the
// controls are bound. `window` is set on every path, including the early returns.
bool SettingsOverlay::key(KeyChord key, std::optional<Action> action, WindowAction& window) {
    window = WindowAction::None;
    if (!open_) return false;
    if (waiting_) {
        if (key.code == key::Escape) return move(Move::Close);
        // Alt is part of a chord, so the wait goes on until the key that completes it; ending it
        // here would make Alt with another key impossible to bind.
        if (key.code == key::LAlt || key.code == key::RAlt) return false;
        return chosen(key);
    }
    switch (key.code) {
    case key::Up: return move(Move::Up);
    case key::Down: return move(Move::Down);
    case key::Left: return move(Move::Left);
    case key::Right: return move(Move::Right);
    case key::Enter:
    case key::Space: return move(Move::Choose);
    case key::Backspace:
    case key::Delete: return move(Move::Clear);
    case key::Escape:
    case key::F1: return move(Move::Close);
    default: break;
    }
    if (!action) return false;
    switch (*action) {
    case Action::WalkLeft: return move(Move::Left);
    case Action::WalkRight: return move(Move::Right);
    case Action::Jump:
    case Action::Use:
    case Action::Start: return move(Move::Choose);
    case Action::Quit: return move(Move::Close);
    case Action::Mute: window = WindowAction::ToggleMute; return false;
    case Action::Fullscreen: window = WindowAction::ToggleFullscreen; return false;
    }
    return false;
}

bool SettingsOverlay::button(PadButton b) {
    if (!open_) return false;
    // Back is the way out of the wait on a gamepad, as Esc is on the keyboard, so neither can be
    // bound from here.
    if (waiting_) return b == PadButton::Back ? move(Move::Close) : chosen(b);
    switch (b) {
    case PadButton::South:
    case PadButton::Start: return move(Move::Choose);
    case PadButton::East:
    case PadButton::Back: return move(Move::Close);
    case PadButton::West: return move(Move::Clear);
    case PadButton::Up:
    case PadButton::Down:
    case PadButton::Left:
    case PadButton::Right: return pushed(b, true);
    default: return false;
    }
}

bool SettingsOverlay::pushed(PadButton direction, bool dpad) {
    if (!open_) return false;
    // A stick push arrives as the same PadButton values as the d-pad. Without the test of `dpad`,
    // a nudge of the stick would be bound as a d-pad button.
    if (waiting_) return dpad && chosen(direction);
    switch (direction) {
    case PadButton::Up: return move(Move::Up);
    case PadButton::Down: return move(Move::Down);
    case PadButton::Left: return move(Move::Left);
    case PadButton::Right: return move(Move::Right);
    default: return false;
    }
}

bool SettingsOverlay::change(int step) {
    Settings& s = settings_;
    switch (kind(row_)) {
    case Row::Preset: {
        const std::optional<Preset> now = s.controls.matchingPreset();
        const int n = static_cast<int>(kPresets);
        // When the controls match no preset, the start is chosen so that Right gives the first
        // preset (-1 + 1 = 0) and Left the last (0 - 1 = -1, which wraps to n - 1).
        const int at = now ? static_cast<int>(*now) : (step > 0 ? -1 : 0);
        // The remainder of a negative number is negative in C++, hence the n added before the
        // second remainder.
        const auto next = static_cast<Preset>(((at + step) % n + n) % n);
        // Replaces every binding at once, including those the player made by hand.
        s.controls = Controls::preset(next);
        notice_ = "Controls: " + std::string(presetTitle(next));
        return true;
    }
    case Row::Speed: {
        if (speedFixed_) {
            notice_ = "The speed stays while recording (--speed sets it)";
            return false;
        }
        const int speed = std::clamp(s.speed + step * kSpeedStep, kSlowestSpeed, kFullSpeed);
        // At either end nothing moves, and false spares the caller from applying the same settings
        // again.
        if (speed == s.speed) return false;
        s.speed = speed;
        return true;
    }
    case Row::WalkFree: s.holdFree.walk = !s.holdFree.walk; return true;
    case Row::UseFree: s.holdFree.use = !s.holdFree.use; return true;
    case Row::Captions: {
        // Must match the number of CaptionPlace values and the kPlaces texts in rowValues(). Left
        // from value 0 gives -1, then -1 + 3 = 2, the last place.
        const int n = 3;
        s.captions = static_cast<CaptionPlace>(((static_cast<int>(s.captions) + step) % n + n) % n);
        return true;
    }
    case Row::Music:
    case Row::Effects: {
        int& volume = kind(row_) == Row::Music ? s.musicVolume : s.effectsVolume;
        // Clamped, not wrapped: a volume of 5 turned down goes to 0.
        const int next = std::clamp(volume + step * kVolumeStep, 0, Settings::kMaxVolume);
        if (next == volume) return false;
        volume = next;
        return true;
    }
    case Row::Action:
    case Row::Reset: break;
    }
    return false;
}

bool SettingsOverlay::clear() {
    const Action action = actionOf(row_);
    const Binding& b = settings_.controls.of(action);
    if (isKeyPlace(action, place_)) {
        // The free place holds nothing to take off, so this is no change.
        if (place_ >= b.keys.size()) return false;
        settings_.controls.clearKey(action, place_);
    } else {
        const std::size_t slot = buttonSlot(action, place_);
        if (slot >= b.buttons.size()) return false;
        settings_.controls.clearButton(action, slot);
    }
    // The row may have lost a place, and place_ must stay below places() for the key and button
    // lookups.
    place_ = std::min(place_, places(action) - 1);
    checkControls();
    return true;
}

// The kind of input decides the list, not the place chosen: a key pressed on a button's place goes
// to the slot after the last key.
bool SettingsOverlay::chosen(KeyChord key) {
    if (!open_ || !waiting_) return false;
    waiting_ = false;
    const Action action = actionOf(row_);
    const std::size_t slot = isKeyPlace(action, place_) ? place_ : settings_.controls.of(action).keys.size();
    const Controls before = settings_.controls;
    // bindKey() answers with a line for the player; when it is empty, a plain confirmation is
    // shown instead.
    notice_ = settings_.controls.bindKey(action, slot, key);
    if (notice_.empty()) notice_ = std::string(actionTitle(action)) + ": " + keyChordName(key);
    checkControls();
    // The text from bindKey() does not tell whether anything changed, so the controls are compared
    // with a copy taken before.
    return settings_.controls != before;
}

// Mirrors the key version: with one button bound and a key's place chosen, the button goes to slot
// 1, after the existing one.
bool SettingsOverlay::chosen(PadButton button) {
    if (!open_ || !waiting_) return false;
    waiting_ = false;
    const Action action = actionOf(row_);
    const std::size_t slot =
        isKeyPlace(action, place_) ? settings_.controls.of(action).buttons.size() : buttonSlot(action, place_);
    const Controls before = settings_.controls;
    notice_ = settings_.controls.bindButton(action, slot, button);
    if (notice_.empty()) notice_ = std::string(actionTitle(action)) + ": " + std::string(padButtonName(button));
    checkControls();
    return settings_.controls != before;
}

// Only warns: the change stands, and move() refuses to close until the problem is gone. The
// problem is added after the notice so that the player sees both.
void SettingsOverlay::checkControls() {
    const std::vector<std::string> problems = controlProblems(settings_.controls);
    if (problems.empty()) return;
    notice_ += (notice_.empty() ? "" : "; ") + problems.front();
}

std::vector<std::string> SettingsOverlay::rowNames() const {
    std::vector<std::string> names;
    for (std::size_t r = 0; r < rows(); ++r) {
        switch (kind(r)) {
        case Row::Preset: names.push_back("Controls"); break;
        case Row::Action: names.push_back(std::string(actionTitle(actionOf(r)))); break;
        case Row::Speed: names.push_back("Game speed"); break;
        case Row::WalkFree: names.push_back("Walk without holding"); break;
        case Row::UseFree: names.push_back("Use without holding"); break;
        case Row::Captions: names.push_back("Large captions"); break;
        case Row::Music: names.push_back("Music volume"); break;
        case Row::Effects: names.push_back("Effects volume"); break;
        case Row::Reset: names.push_back("Reset"); break;
        }
    }
    return names;
}

// Each row must push exactly one value, as panels() pairs names and values by index.
std::vector<std::string> SettingsOverlay::rowValues() const {
    std::vector<std::string> values;
    const Settings& s = settings_;
    for (std::size_t r = 0; r < rows(); ++r) {
        const bool here = r == row_;
        switch (kind(r)) {
        case Row::Preset: {
            const std::optional<Preset> p = s.controls.matchingPreset();
            values.push_back(std::string("< ") + (p ? std::string(presetTitle(*p)) : "your own") + " >");
            break;
        }
        case Row::Action: {
            const Action action = actionOf(r);
            const Binding& b = s.controls.of(action);
            std::string line;
            // `place` has to be numbered as places() and isKeyPlace() number it, or the brackets
            // would mark a different item from the one Enter and Backspace act on.
            const auto item = [&](const std::string& text, std::size_t place) {
                if (!line.empty()) line += " ";
                line += here && place == place_ ? "[" + text + "]" : text;
            };
            std::size_t place = 0;
            for (const KeyChord& k : b.keys) item(keyChordName(k), place++);
            if (b.keys.size() < Controls::kMaxKeys) {
                if (here) item("+", place);
                // Counted even when the plus is not drawn, so that the buttons begin after the
                // free key place.
                ++place;
            }
            for (const PadButton button : b.buttons) item(std::string(padButtonName(button)), place++);
            if (here && b.buttons.size() < Controls::kMaxButtons) item("+", place);
            // Seen only on rows not chosen; the chosen row shows a bracketed plus when nothing is
            // bound.
            values.push_back(line.empty() ? "(none)" : line);
            break;
        }
        case Row::Speed: values.push_back("< " + percent(s.speed) + (s.speed < kFullSpeed ? " (assisted)" : "") + " >"); break;
        case Row::WalkFree: values.push_back("< " + onOff(s.holdFree.walk) + " >"); break;
        case Row::UseFree: values.push_back("< " + onOff(s.holdFree.use) + " >"); break;
        case Row::Captions: {
            static constexpr const char* kPlaces[] = {"off", "over the picture", "below the picture"};
            values.push_back(std::string("< ") + kPlaces[static_cast<std::size_t>(s.captions)] + " >");
            break;
        }
        case Row::Music: values.push_back("< " + percent(s.musicVolume) + " >"); break;
        case Row::Effects: values.push_back("< " + percent(s.effectsVolume) + " >"); break;
        case Row::Reset: values.push_back("every setting to its default"); break;
        }
    }
    return values;
}

// Two panels give the values a straight column of their own. Both have the same top, text size and
// number of lines, with blank lines beside the title and the hint, so each value stands level with
// its name.
std::vector<DrawPanel> SettingsOverlay::panels() const {
    if (!open_) return {};
    DrawPanel names, values;
    for (DrawPanel* p : {&names, &values}) {
        p->size = kSize;
        p->lineGap = kGap;
        p->padX = kPadX;
        p->padY = kPadY;
    }
    // The 2 is for the title and the hint. With 16 rows, say, 15 * 18 + 10 = 280, which puts the
    // top at (384 - 280) / 2 = 52. More actions make the band taller, and nothing here scrolls.
    const float height = (kSize + kGap) * static_cast<float>(rows() + 2) + 2 * kPadY;
    names.x = kLeft;
    names.y = (kPictureHeight - height) / 2;
    names.width = kWidth;
    names.band = kBand;
    values.x = kLeft + kValuesAt;
    values.y = names.y;
    values.width = 1;
    // Fully transparent, so the names' band shows behind the values.
    values.band = Color{0, 0, 0, 0};
    names.lines.push_back({"Settings: arrows choose, Enter changes, Esc closes", kTitle});
    values.lines.push_back({"", kTitle});
    const std::vector<std::string> n = rowNames(), v = rowValues();
    for (std::size_t r = 0; r < rows(); ++r) {
        const Color c = r == row_ ? kChosen : kPlain;
        names.lines.push_back({(r == row_ ? "> " : "  ") + n[r], c});
        values.lines.push_back({v[r], c});
    }
    // A notice takes the place of the row's usual hint until the next move clears it.
    std::string hint = notice_;
    if (hint.empty()) {
        switch (kind(row_)) {
        case Row::Action: hint = "Enter: a new key or button (at +: one more); Backspace: none"; break;
        case Row::Reset: hint = "Enter: every setting back to its default"; break;
        default: hint = "Left and Right change it"; break;
        }
    }
    names.lines.push_back({hint, notice_.empty() ? kTitle : kNotice});
    values.lines.push_back({"", kTitle});
    // The order counts: panels are drawn in turn, and the names' nearly opaque band would cover
    // the values if it came second.
    return {names, values};
}

}  // namespace quill
