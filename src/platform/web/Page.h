// Page.h — the game on the page: a live game on the page's keyboard, mouse, focus,
// gamepads and touch controls (through the same input map as the desktop window), or a
// replay of an input script (as `quillibrant-sim --screens` plays it); 120 steps a second
// of wall time on the display's animation frames (the shared FrameClock), the picture of
// the last step drawn once per animation frame; with tracing on, each frame's trace line
// on the console.
// When the game has quit (or the replay has run out) the page keeps the last picture and
// offers a fresh game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/Picture.h"
#include "toolkit/EventQueue.h"
#include "toolkit/FrameClock.h"
#include "toolkit/InputMap.h"
#include "toolkit/SoundModel.h"
#include "platform/web/WebPlatform.h"
#include "sim/Script.h"
#include "sim/ScriptInput.h"

namespace quill {

class Page {
public:
    // A fresh game from the title, on the page's input: start-up in the game's order.
    void startGame();
    // Plays the script at `path` in place of the page's input, from the title (a
    // recording with the start-up time its header gives). False with `error` set when
    // the script cannot be read.
    bool startReplay(const std::string& path, std::string& error);
    void setTrace(bool on) { trace_ = on; }

    // --- the page's input --------------------------------------------------------------
    // A key went down or up: `code` the game's key code (Keys.h), -1 for a key it has no
    // name for; `alt` an Alt key is held with it.
    void keyDown(int code, bool alt);
    void keyUp(int code);
    // A window event of the page: focus lost or gained, a click, a resize.
    void windowEvent(EventType type);
    // Gamepads by the browser's Gamepad API: `standard` is its "standard" layout.
    void padConnected(unsigned pad, bool standard);
    void padDisconnected(unsigned pad);
    void padButton(unsigned pad, unsigned button, bool down);
    void padAxis(unsigned pad, unsigned axis, float position);
    // The on-screen controls of a touch screen: the first finger on a control presses
    // it, the last one off lets it go.
    void touch(TouchControl control, bool down);
    // A tap on the picture (outside the controls): a click, as the mouse's; on the title,
    // the intro and the ending also a press of Start, which skips them (and ends the
    // game on the ending), as a key does.
    void tap();
    // The page is hidden (after the focus loss it sends) or shown again. On hiding, the
    // game takes one more step at once, so that it sees the focus loss (the pause
    // picture, the music paused) although a hidden page gets no animation frames; then no
    // time passes for it until the page is shown again.
    void hidden(bool hidden);

    // The first frame, at once: one step and its picture, before the display's first
    // animation frame (which starts the steps' grid, in step with the display).
    void firstFrame();
    // One animation frame: runs the steps that are due and draws the last one's picture.
    void tick();

    // A few facts for the page and its tests, as JSON.
    std::string status() const;

private:
    bool replaying() const { return cursor_.has_value(); }
    // One step of the game; false once it has ended (quit, or the replay ran out).
    bool step();
    void present();
    void ended();
    void arriveMapped();

    FrameClock clock_{kFrameRate, FrameClock::kAnimationTolerance};
    Game game_;
    double clockStart_ = 0;  // the page's time (ms) when the start-up clock started
    EventQueue events_;
    InputMap inputs_;
    std::vector<Event> mapped_;
    // Replaying: the script and its input, and the sound device a replay's trace hears.
    std::optional<Script> script_;
    std::optional<ScriptCursor> cursor_;
    ScriptedInput replayInput_;
    SoundModel replaySounds_;
    bool trace_ = false;
    std::string traceLine_;
    long steps_ = 0;  // frames the game has shown
    bool ended_ = false;
    Picture picture_;
    WebCanvas canvas_;
};

}  // namespace quill
