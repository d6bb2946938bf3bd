// Game.cpp — start-up, and the driving of the game frame by frame.
#include "game/Game.h"

namespace quill {
namespace {

// The title and the intro screens' texts: white, each at its size and place.
constexpr ShownText kTitleScreen{Line::Title, 30, Color{}, 100, 75};
constexpr ShownText kIntroScreen{Line::Intro, 24, Color{}, 0, 0};

}  // namespace

void Game::startUp() {
    // The clock first: the time spent loading counts against the title's 4 seconds.
    gameFinished = false;
    platform->startClock();
    // The window, the font, the view, the frame-rate cap.
    platform->createWindow(kWindowTitle);
    platform->loadFont(paths.font, 18);
    view = View{320, 192, 320, 192};
    platform->setView(view);
    platform->setFrameRateLimit(kFrameRate);
    // The fade overlay: black, fully transparent, over the whole level.
    fadeOverlay = Rect{0, 0, kLevelWidth, kLevelHeight, Color{0, 0, 0, 0}};
    fadeAlpha = 0;
    // The two texts.
    screenText = ShownText{Line::Paused, 9, Color{}, 0, 0};
    caption = ShownText{Line::Help, 9, Color{128, 96, 71, 255}, 12, 260};
    // The sounds, each decoded whole.
    platform->loadSound(SoundId::Gush, paths.gush);
    platform->loadSound(SoundId::Click, paths.click);
    platform->loadSound(SoundId::Spring, paths.spring);
    platform->loadSound(SoundId::Ding, paths.ding);
    platform->loadSound(SoundId::Music, paths.music);
    // The room with level 1, then the actors' own copy of the sheet.
    tileMap = TileMap{};
    platform->loadImage(ImageId::TileSheet, paths.sprites);
    levelNumber = 1;
    tileMap.loadLevel(1, paths.levels);
    platform->loadImage(ImageId::ActorSheet, paths.sprites);
    // The actors, new.
    player = Player{};
    stranger = Character{};
    cat = Character{};
    flyingPieces = {Prop{}, Prop{}};
    goalMarker = GoalMarker{};
    paused = true;
    actionItem = Prop{};
    // Level 1's actors from its header.
    setupLevel(1, LevelEntry::StartUp);
    screen = Screen::Title;
}

void Game::run() {
    startUp();
    while (!finished()) step();
}

void Game::step() {
    // The title and intro take at most one event per frame; a key press ends them after
    // that frame has been shown. A screen whose time is up shows no frame.
    if (screen == Screen::Title) {
        if (screenFrame(kTitleEndSeconds, kTitleScreen)) return;
        if (screen == Screen::Title) screen = Screen::Intro;
    }
    if (screen == Screen::Intro) {
        if (screenFrame(kIntroEndSeconds, kIntroScreen)) return;
        screen = Screen::Play;
        enterLoop();
    }
    frame();
}

bool Game::screenFrame(float limitSeconds, const ShownText& shown) {
    if (platform->clockSeconds() >= limitSeconds) return false;
    Event event;
    if (platform->pollEvent(event)) lastEvent = event;
    if (lastEvent.type == EventType::KeyPressed) paused = false;
    platform->clear(Color{0, 0, 0, 255});
    screenText = shown;
    platform->draw(screenText.drawn());
    shownScreen = screen;
    platform->display();
    if (!paused) {
        screen = Screen::Play;
        enterLoop();
    }
    return true;
}

void Game::skipScreens() {
    screenText = kTitleScreen;  // as the title's first frame leaves it
    paused = false;
    screen = Screen::Play;
    enterLoop();
}

void Game::startAtLevel(int n) {
    if (n < 2) return;
    levelNumber = n;
    setupLevel(n, LevelEntry::LevelChange);
}

void Game::enterLoop() {
    screenText.line = Line::Paused;
    screenText.x = 40;
    screenText.y = 260;
    player.sprite.setCell(ImageId::ActorSheet, 0, 0);
    quitRequested = false;
    paused = false;
    platform->setLoop(SoundId::Music, true);
    if (platform->status(SoundId::Music) == SoundStatus::Stopped) platform->play(SoundId::Music);
    view.halfWidth = kPlayHalfWidth;
    view.halfHeight = kPlayHalfHeight;
    platform->setView(view);
}

}  // namespace quill
