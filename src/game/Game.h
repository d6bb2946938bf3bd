// Game.h — the one Game: start-up, the title and intro screens, the frame loop with its
// pause, fade, level advance and camera, the placing of the actors for each level, and
// the rules by which the actors act on one another.
//
// Everything the rules decide lives in the plain fields below, so a Game can be copied
// (the solver clones it) and checked field by field (the tests and the simulator's
// trace). The window, the keyboard, the clock, the drawing and the sounds are reached
// only through `Platform`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "actors/Character.h"
#include "actors/Player.h"
#include "actors/Prop.h"
#include "game/Platform.h"
#include "world/TileMap.h"

namespace quill {

inline const std::string kWindowTitle = "Quillibrant by morvane :: TF22 48-hr Game";
inline const std::string kHelpText = "Arrows Move\n'Space' Jumps\n'X' or 'C': Actions";
inline const std::string kTitleText =
    "    Quillibrant\n\n\n\n Tollerfest 22\n Theme: 'Alone'\n  by: morvane\n(Ostrevalline)";
inline const std::string kIntroText =
    "\nVodiv likes to be alone.\nHe spends time\nalone at the computer\nmost days.\n\nToday, "
    "though, he\ngot a delivery note\nsaying he had\na new computer waiting for him\nat the "
    "Post Office.\n\npress a key to begin...";
inline const std::string kEndingText =
    "So Vodiv signed for\nhis new computer at\nthe Post Office.\n\nHowever, since he\nis all "
    "alone,\nthere is no one to\nhelp him carry it\nhome.\n\nThe End.";

constexpr int kLastLevel = 5;
// The title shows until the start-up clock reaches 4 s, the intro until it reaches 9 s.
constexpr float kTitleEndSeconds = 4.0f;
constexpr float kIntroEndSeconds = 9.0f;
constexpr unsigned kFrameRate = 120;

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

// Which screen the game is on. The ending is the frame loop with gameFinished set.
enum class Screen : std::uint8_t { Title, Intro, Play };

class Game {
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
    void placeFirstLevel();
    void setupLevel(int n);
    void applyTalkAndActions();
    void checkGoal();
    void frame();

    // --- state: fields in the order start-up builds them ---------------------------------
    Platform* platform;
    AssetPaths paths;
    Screen screen = Screen::Title;
    Screen shownScreen = Screen::Title;  // the screen of the last frame displayed
    bool gameFinished = false;
    View view;
    Rect fadeOverlay;
    std::uint8_t fadeAlpha = 0;
    Text screenText;
    Text caption;
    TileMap tileMap;
    int levelNumber = 1;
    Player player;
    Character stranger;
    Character cat;
    std::array<Prop, 2> flyingPieces{};
    GoalMarker goalMarker;
    bool paused = true;
    Prop actionItem;
    bool levelComplete = false;
    bool catGreetingPending = true;
    Event lastEvent;             // the one event record; keeps its event on quiet frames
    bool lastEventOnEnding = false;  // lastEvent was taken while the ending showed
    bool quitRequested = false;

private:
    bool screenFrame(float limitSeconds, unsigned size, const std::string& text, float x, float y);
    void enterLoop();
    void takeEvent();
    void fadeStep();
    void advanceLevel();
    void drawWorld();
    void drawPlayer();
    void drawEnding();
    void followPlayer();
    void showLine(Color color, const std::string& speech, float x, float y);
    bool nearPlayer(float x, float y) const;
    HeldKeys heldKeys() const;
};

}  // namespace quill
