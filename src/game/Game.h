// Game.h — the one Game: start-up, the title and intro screens, the frame loop with its
// pause, fade, level advance and camera, the placing of the actors for each level, and
// the rules by which the actors act on one another.
//
// Everything the rules decide lives in its GameState, one plain value that can be
// copied (the solver goes back to saved states), hashed and checked field by field (the
// tests and the simulator's trace). The window, the keyboard, the clock, the drawing and the sounds are reached
// only through `Platform`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "game/GameState.h"
#include "game/Rules.h"
#include "platform/Platform.h"

namespace quill {

inline const std::string kWindowTitle = "Quillibrant by morvane :: TF22 48-hr Game";
// The screens' texts, as the tests and tools compare them.
inline const std::string kHelpText{lineText(Line::Help)};
inline const std::string kTitleText{lineText(Line::Title)};
inline const std::string kIntroText{lineText(Line::Intro)};
inline const std::string kEndingText{lineText(Line::Ending)};

// The title shows until the start-up clock reaches 4 s, the intro until it reaches 9 s.
constexpr float kTitleEndSeconds = 4.0f;
constexpr float kIntroEndSeconds = 9.0f;
constexpr unsigned kFrameRate = 120;

// During play the view shows a quarter of the room, 320 x 192, around the camera's
// centre, which keeps Vodiv's cell kCameraLead px left of and above it and stops at the
// room's sides and bottom (not at its top).
constexpr float kPlayHalfWidth = 160.0f, kPlayHalfHeight = 96.0f;
constexpr float kCameraLead = 32.0f;

// The files the game reads, relative to the working directory.
struct AssetPaths {
    std::string sprites = "assets/sprites.png";
    std::string font = "assets/minecraftia.ttf";
    std::string gush = "assets/gush.wav";
    std::string click = "assets/click.wav";
    std::string spring = "assets/spring.wav";
    std::string ding = "assets/ding.wav";
    std::string music = "assets/vezorezove.ogg";
    std::string levels = kLevelFile;
};

// The game: its state (GameState, all that the rules change) and what drives it: the
// platform it runs on and the files it reads. Copying a Game's state with
// `game.state() = saved` goes back to a saved moment.
class Game : public GameState {
public:
    explicit Game(Platform& platform, AssetPaths paths = {})
        : platform(&platform), paths(std::move(paths)) {}

    // The whole program: start-up, the screens, the frame loop until a quit.
    void run();

    // --- driving the game one displayed frame at a time (run() is built on these) ---
    // Builds everything and places level 1 (called once, first).
    void startUp();
    // Runs until one more frame has been displayed: a title or intro frame, or a frame
    // of the loop (entering the loop first when the screens end).
    void step();
    // The loop has ended: quitRequested was set in a frame of play.
    bool finished() const { return screen == Screen::Play && quitRequested; }
    // For tools: begin play at once, as after a key press on the title.
    void skipScreens();
    // For tools: play level n (2..5) from its start, as after a level change.
    void startAtLevel(int n);

    // --- the rules, called by the frame loop ------------------------------------------
    // How a level begins; the two ways differ only where setupLevel says so.
    enum class LevelEntry {
        StartUp,      // level 1, once, from start-up
        LevelChange,  // levels 2..5, after the fade (or a tool's startAtLevel)
    };
    // Places the actors of level n from its header (nothing checks the header's values).
    void setupLevel(int n, LevelEntry entry);
    void applyTalkAndActions();
    void checkGoal();
    void frame();

    GameState& state() { return *this; }
    const GameState& state() const { return *this; }

    // --- not state: where the game runs and what it reads --------------------------------
    Platform* platform;
    AssetPaths paths;

private:
    bool screenFrame(float limitSeconds, const ShownText& shown);
    void enterLoop();
    void takeEvent();
    void fadeStep();
    void advanceLevel();
    void drawWorld();
    void drawPlayer();
    void drawEnding();
    void followPlayer();
    void showLine(Color color, Line speech, float x, float y);
    void drawTiles();
    bool nearPlayer(float x, float y) const;
    HeldKeys heldKeys() const;
};

}  // namespace quill
