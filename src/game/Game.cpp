// Game.cpp — start-up, the title and intro screens, and the tools' ways into play.
#include "game/Game.h"

#include "world/SheetLayout.h"

namespace quill {
namespace {

// The title and the intro screens' texts: white, each at its size and place.
constexpr ShownText kTitleScreen{Line::Title, 30, Color{}, 100, 75};
constexpr ShownText kIntroScreen{Line::Intro, 24, Color{}, 0, 0};

}  // namespace

const ShownText& screenTextOf(Screen screen) { return screen == Screen::Title ? kTitleScreen : kIntroScreen; }

void Game::startUp() {
    // The front end has started the start-up clock first: the time spent loading counts
    // against the title's 4 seconds. It opens the window, loads the font, the sounds and
    // the sheets in the game's order around this.
    GameState& s = state;
    s = GameState{};
    s.gameFinished = false;
    s.view = View{320, 192, 320, 192};
    // The fade overlay: black, fully transparent, over the whole level.
    s.fadeAlpha = 0;
    // The two texts.
    s.screenText = ShownText{Line::Paused, 9, Color{}, 0, 0};
    s.caption = ShownText{Line::Help, 9, Color{128, 96, 71, 255}, 12, 260};
    // The room with level 1.
    s.tileMap = TileMap{};
    s.levelNumber = 1;
    s.tileMap.loadLevel(1, levels_);
    // The actors, new.
    s.player = Player{};
    s.stranger = Character{};
    s.cat = Character{};
    s.flyingPieces = {Prop{}, Prop{}};
    s.goalMarker = GoalMarker{};
    s.paused = true;
    s.actionItem = Prop{};
    // Level 1's actors from its header.
    setupLevel(1, LevelEntry::StartUp);
    s.screen = Screen::Title;
}

FrameOutput Game::step(const FrameInput& input) {
    StepIO io{input, FrameOutput{}, input.music};
    // The title and intro take at most one event per frame; a key press ends them after
    // that frame has been shown. A screen whose time is up shows no frame. Once a key
    // has ended them (paused cleared), the loop has been entered.
    if (state.paused && state.screen != Screen::Play) {
        if (state.screen == Screen::Title) {
            if (screenFrame(io, kTitleEndSeconds, Screen::Title)) return io.out;
            state.screen = Screen::Intro;
        }
        if (screenFrame(io, kIntroEndSeconds, Screen::Intro)) return io.out;
        enterLoop(io);
    }
    frame(io);
    return io.out;
}

bool Game::screenFrame(StepIO& io, float limitSeconds, Screen screen) {
    io.out.readClock = true;
    if (io.in.clockSeconds >= limitSeconds) return false;
    if (io.in.event.type != EventType::None) state.lastEvent = io.in.event;
    if (state.lastEvent.type == EventType::KeyPressed) state.paused = false;
    state.screenText = screenTextOf(screen);
    state.screen = screen;
    io.out.view = state.view;
    if (!state.paused) enterLoop(io);
    return true;
}

FrameOutput Game::skipScreens(SoundStatus music) {
    const FrameInput none{Event{}, KeySet{}, 0, music};
    StepIO io{none, FrameOutput{}, music};
    state.screenText = kTitleScreen;  // as the title's first frame leaves it
    state.paused = false;
    enterLoop(io);
    return io.out;
}

void Game::startAtLevel(int n) {
    if (n < 2) return;
    state.levelNumber = n;
    setupLevel(n, LevelEntry::LevelChange);
}

void Game::enterLoop(StepIO& io) {
    GameState& s = state;
    s.screenText.line = Line::Paused;
    s.screenText.x = 40;
    s.screenText.y = 260;
    s.player.sprite.setCell(ImageId::ActorSheet, sheet::kVodiv.left, sheet::kVodiv.top);
    s.quitRequested = false;
    s.paused = false;
    io.send(SoundId::Music, SoundAction::LoopOn);
    if (io.music == SoundStatus::Stopped) io.send(SoundId::Music, SoundAction::Play);
    s.view.halfWidth = kPlayHalfWidth;
    s.view.halfHeight = kPlayHalfHeight;
}

const char* screenName(Screen screen) {
    switch (screen) {
    case Screen::Title: return "title";
    case Screen::Intro: return "intro";
    case Screen::Play: return "play";
    case Screen::Ending: return "ending";
    }
    return "?";
}

}  // namespace quill
