// Page.h — the game on the page: a live game on the page's keyboard, mouse, focus,
// gamepads and touch controls (through the same input map as the desktop window), or a
// replay of an input script (as `quillibrant-sim --screens` plays it), of a run link's
// run, or of the solver's route through one room; 120 steps a second of wall time on the
// display's animation frames (the shared FrameClock), the picture of the last step drawn
// once per animation frame; with tracing on, each frame's trace line on the console.
// Beside the game, as on the desktop: the timer with its splits, a ghost, and the game
// recorded as it goes (the best run and "Copy a link to this run" come from it). Each
// frame is the frame runner's (runner/FrameRunner.h), as on the desktop and in the
// simulator; what is the page's own is its input, its devices and its clock.
// When the game has quit (or the replay has run out) the page keeps the last picture and
// offers a fresh game.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/WebPlatform.h"
#include "record/Racing.h"
#include "runner/FrameRunner.h"
#include "sim/Script.h"
#include "toolkit/Captions.h"
#include "toolkit/EventQueue.h"
#include "toolkit/FrameClock.h"
#include "toolkit/GameSpeed.h"
#include "toolkit/InputMap.h"
#include "toolkit/Settings.h"
#include "toolkit/SoundModel.h"

namespace quill {

// The ghosts a player may race on the page.
enum class GhostChoice { None, Best, Route, Link };

class Page {
public:
    // --- what is played (before startGame) ---------------------------------------------
    // The shipped levels (the assets folder's level file): the page's own. Each choice of
    // levels brings the best run the page keeps for them; a kept text that is no whole
    // run on them is kept aside by the page (under a name that says why) and said, once.
    void useShippedLevels();
    // The levels of a level link in place of the shipped ones; false with `problem` set
    // when the text is not a whole link.
    bool useLevelLink(const std::string& text, std::string& problem);
    // Play (and a replay of a script that is no recording) begins on level `level`.
    void setStartLevel(int level) { startLevel_ = level; }
    // A play-test (the level editor's): play begins in the start level at once, the
    // title and intro skipped, and the game is no run of the player's (no best kept, no
    // link offered: a run is raced from the title). The game's own start is unchanged
    // elsewhere.
    void setPlayTest(bool on) { playTest_ = on; }
    // The solver's route through room `level` (a script from the room's start), for the
    // route's ghost.
    void addRoute(int level, const std::string& script);
    // The levels played: their SHA-256 (as recordings name them) and their tidy text.
    const std::string& levelsSha256() const { return levelsSha256_; }
    std::string levelsText() const;

    // --- the player's settings (toolkit/Settings.h; the page keeps their text) ------------
    // From now on: the controls and the options that save holding keys in the input map
    // (what is held is let go), the game's speed in the steps' pacing and the start-up
    // clock. Volumes and large captions are the page script's to apply.
    void applySettings(const Settings& settings);
    const Settings& settings() const { return settings_; }
    // The text the frame last shown shows, with who says it (for the page's live region).
    std::optional<Caption> caption() const { return captionOf(runner_.state()); }

    // --- what is shown beside the game -----------------------------------------------------
    void setTimer(bool on);
    // The ghost from now on (the other run starts at the next room's first frame).
    void setGhost(GhostChoice choice);

    // --- starting -------------------------------------------------------------------------
    // A fresh game from the title (or the start level), on the page's input: start-up in
    // the game's order.
    void startGame();
    // Plays the script at `path` in place of the page's input, from the title (a
    // recording with the start-up time and start level its header gives, on levels it
    // names). False with `error` set when the script cannot be read, or is a recording of
    // other levels.
    bool startReplay(const std::string& path, std::string& error);
    // Plays a run link's run on its levels (the shipped ones when it carries none), with
    // the timer and its splits; it is then the linked run's ghost. False with `error` set
    // when the text is no run, or names levels this page does not have.
    bool startRun(const std::string& link, std::string& error);
    // Plays the solver's script for room `level`, from the room's start.
    bool watchRoute(int level, const std::string& script, std::string& error);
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
    // The page's devices: the canvas's font and sheets, Web Audio, the page's clock. A
    // replay hears the sound model's music, as the simulator does, so that its trace is
    // the native one whatever the browser's audio does.
    class Devices final : public quill::Devices {
    public:
        void startClock() override {
            clock.start(nanoseconds());
            clock.setRate(nanoseconds(), speed);
        }
        // The start-up clock's reading, at the game's speed.
        float clockSeconds() const { return static_cast<float>(static_cast<double>(clock.at(nanoseconds())) / 1e9); }
        static std::int64_t nanoseconds() { return static_cast<std::int64_t>(webNow() * 1e6); }
        void openWindow(std::string_view title) override { webSetTitle(title); }
        void loadFont(const std::string& path) override { webUseFont(path); }
        void loadSound(SoundId id, const std::string& path) override { webUseSound(id, path); }
        void loadImage(ImageId id, const std::string& path) override { webUseImage(id, path); }
        void play(const FrameOutput& output) override {
            webPlay(output);
            model.play(output);
        }
        SoundStatus music() const override { return replaying ? model.status(SoundId::Music) : webMusicStatus(); }

        ScaledClock clock;      // the start-up clock, on the page's time
        int speed = kFullSpeed;
        bool replaying = false;
        SoundModel model;
    };
    // The player's input: the page's events, at most one taken a frame.
    class LiveInput final : public InputSource {
    public:
        explicit LiveInput(Page& page) : page_(page) {}
        bool next(SoundStatus music, FrameInput& input) override;

    private:
        Page& page_;
    };
    // Each frame's trace line on the console.
    class ConsoleTrace final : public TraceSink {
    public:
        void lineAdded() override;
    };

    bool replaying() const { return devices_.replaying; }
    // The shipped levels, or a link's (a level link's, or those a run link carries).
    enum class Levels { Shipped, Carried };
    void useLevels(LevelNumbers levels, Levels which);
    // What a game begun is: the player's (its run kept and offered), a replay from the
    // title, or a route's replay from the room's start (no screens).
    enum class Played { Player, Replay, Route };
    // The game from start-up, on levels_ at `level`, and what goes with a fresh one: the
    // input (for a replay the caller then hands the runner its script), the clock, the
    // racing.
    void begin(int level, Played played);
    std::optional<Ghost> ghostOf(GhostChoice choice) const;
    // One step of the game; false once it has ended (quit, or the replay ran out).
    bool step();
    void offerRun();
    void present();
    void arriveMapped();
    std::string splitsJson() const;

    FrameClock clock_{kFrameRate, FrameClock::kAnimationTolerance};
    LevelNumbers levels_;
    bool shippedLevels_ = true;
    std::string levelsSha256_;
    int startLevel_ = 1;
    bool playTest_ = false;
    Devices devices_;
    FrameRunner runner_{devices_};
    LiveInput live_{*this};
    ConsoleTrace console_;
    EventQueue events_;
    Settings settings_;
    InputMap inputs_;
    std::vector<Event> mapped_;
    // Racing: the timer, the ghost, the run recorded as it goes.
    bool timer_ = false;
    bool runReplay_ = false;  // a run link's run: its timer always shown
    bool recordRun_ = true;   // live play: the run is the player's (a best, a link)
    GhostChoice ghost_ = GhostChoice::None;
    std::optional<Run> best_;
    std::optional<Run> ghostRun_;
    std::map<int, Script> routes_;
    bool runOffered_ = false;
    bool trace_ = false;
    bool ended_ = true;  // until a game or a replay begins
    WebCanvas canvas_;
};

}  // namespace quill
