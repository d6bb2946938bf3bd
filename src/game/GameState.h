// GameState.h — everything the rules change, and nothing else, in one plain value.
//
// A GameState can be copied with `=` (the solver and the benchmarks go back to a saved
// moment that way), compared, and hashed every frame (the simulator's trace carries the
// hash, so two runs, two builds or two platforms can be shown to play the same game).
// What is not state lives beside it: the level file's numbers in `Game`, the fixed texts
// (a caption names its `Line`, it does not hold the text).
//
// Input is not state either. The keys held in a frame and the window events still
// waiting are kept by the front end, which hands the frame its FrameInput (Frame.h); the
// one event taken is copied into `lastEvent`, and from then on it is state.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "actors/Character.h"
#include "actors/Lines.h"
#include "actors/Player.h"
#include "actors/Prop.h"
#include "game/Frame.h"
#include "world/TileMap.h"

namespace quill {

// The screens, named once: the title, the intro, play, and the ending (play with
// gameFinished set).
enum class Screen : std::uint8_t { Title, Intro, Play, Ending };

// A text on screen as the state keeps it: which line, and how it is shown.
struct ShownText {
    Line line = Line::None;
    unsigned size = 9;  // character size in level units
    Color color;
    float x = 0, y = 0;

    std::string_view text() const { return lineText(line); }
};

// Fields in the order start-up builds them.
struct GameState {
    // The screen of the frame last shown: the title, the intro or play (the ending is
    // play with gameFinished set; shownScreen names all four).
    Screen screen = Screen::Title;
    bool gameFinished = false;
    View view;
    std::uint8_t fadeAlpha = 0;  // the fade overlay's alpha: black over the room at this alpha
    ShownText screenText;
    ShownText caption;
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
    Event lastEvent;                 // the one event record; keeps its event on quiet frames
    bool lastEventOnEnding = false;  // lastEvent was taken while the ending showed
    bool quitRequested = false;
};

static_assert(std::is_trivially_copyable_v<GameState>,
              "the game's state must stay a plain value: no strings, pointers or containers");

// The screen the frame last shown was on, of the four.
constexpr Screen shownScreen(const GameState& s) {
    return s.screen == Screen::Play && s.gameFinished ? Screen::Ending : s.screen;
}
// "title", "intro", "play" or "ending": the trace's and the page's word for it.
const char* screenName(Screen screen);

// A 64-bit checksum of every field (StateFields.h lists them), the same on every build
// of the same source. Two states with equal fields have equal hashes; any one field
// changed changes it.
std::uint64_t stateHash(const GameState& state);

}  // namespace quill
