// SettingsOverlay.h — the desktop's settings, opened with F1 (or a gamepad's Back button)
// over the game: the preset, each action's keys and buttons, the game's speed, walking and
// using without holding, large captions and the two volumes. The window draws it as
// panels over the picture (never through the rules: while it is open the game takes no
// step). What it shows and how it is moved through live here, without the window, so
// that it is tested on its own; the window (SfmlPlatform) turns keys and gamepad buttons
// into its moves and applies the settings as they change.
//
//   Up, Down            the row (the d-pad or the stick's up and down on a gamepad)
//   Left, Right         the value (the preset, the speed...), or the key on an action's row
//   Enter, Space        changes the row: on an action's key, "press a key for Jump" (the
//                       next key or button goes there; Esc leaves it as it was); on Reset,
//                       every setting back to its default (the gamepad's bottom button)
//   Backspace, Delete   takes the key chosen off its action
//   Esc, F1             closes (the gamepad's right button or Back); the settings are kept
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/Picture.h"
#include "toolkit/InputMap.h"
#include "toolkit/Settings.h"

namespace quill {

class SettingsOverlay {
public:
    enum class Move { Up, Down, Left, Right, Choose, Clear, Close };

    // Opens on `settings`; `speedFixed`: a recording is being written, whose header
    // already says its speed, so the speed cannot change in this game.
    void open(const Settings& settings, bool speedFixed);
    bool isOpen() const { return open_; }

    // A move of the player's; true when the settings changed.
    bool move(Move move);
    // Waiting for the key or button of an action ("press a key for Jump").
    bool waiting() const { return waiting_; }
    // The key or button pressed while waiting; true when the settings changed. Esc
    // (given as a move Close) leaves the action as it was.
    bool chosen(KeyChord key);
    bool chosen(PadButton button);

    // What the window's keys and buttons do while it is open; each true when the settings
    // changed. A key: the arrows move, Enter and Space change, Backspace and Delete take
    // off, Esc and F1 close, and the player's own keys (`action`: what the controls give
    // the key) move as their action (walking left and right, jumping, using and starting
    // change, quitting closes; muting and fullscreen are the window's, said in `window`).
    // While waiting, the key pressed is the one chosen (Esc: no change; an Alt key alone
    // goes on waiting).
    bool key(KeyChord key, std::optional<Action> action, WindowAction& window);
    // A gamepad button by its place: the bottom button and Start change, the right one and
    // Back close, the left one takes off, the d-pad moves; while waiting, the button chosen
    // (Back: no change).
    bool button(PadButton button);
    // The stick or the d-pad (`dpad`) pushed a way (Up, Down, Left, Right), once a push: it
    // moves; while waiting, a d-pad push is that button chosen.
    bool pushed(PadButton direction, bool dpad);

    const Settings& settings() const { return settings_; }
    // A line for the player at the bottom: what the last move did, what is wrong.
    void say(std::string line) { notice_ = std::move(line); }

    // The overlay as panels over the 640 x 384 picture: the names and the values in two
    // columns on one band, the row chosen in yellow, the key chosen in brackets.
    std::vector<DrawPanel> panels() const;

    // Rows, for the tests: the rows' names and values as the panels show them.
    std::vector<std::string> rowNames() const;
    std::vector<std::string> rowValues() const;
    std::size_t row() const { return row_; }

private:
    enum class Row { Preset, Action, Speed, WalkFree, UseFree, Captions, Music, Effects, Reset };
    Row kind(std::size_t row) const;
    std::size_t rows() const;
    Action actionOf(std::size_t row) const;
    // An action row's places: its keys, a free key place (when it has fewer than four),
    // its buttons and a free button place.
    std::size_t places(Action action) const;
    bool isKeyPlace(Action action, std::size_t place) const;
    std::size_t buttonSlot(Action action, std::size_t place) const;
    bool change(int step);
    bool clear();
    void checkControls();

    Settings settings_;
    bool open_ = false;
    bool speedFixed_ = false;
    bool waiting_ = false;
    std::size_t row_ = 0;
    std::size_t place_ = 0;
    std::string notice_;
};

}  // namespace quill
