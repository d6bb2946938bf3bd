// Game.h — the one Game: start-up, the title and intro screens, the frame loop with its
// pause, fade, level advance and camera, the placing of the actors for each level, and
// the rules by which the actors act on one another.
//
// A frame is a value in and a value out: `step` takes the frame's FrameInput (the event
// taken, the keys held, the start-up clock, the music's status) and returns its
// FrameOutput (the sounds started, paused and stopped, the view its picture is drawn
// through); everything the rules decide lives in `state`, one plain value that can be
// copied (the solver goes back to saved states), hashed and checked field by field. The
// picture of the frame is built from the state afterwards (Picture.h). The Game reaches
// no device: the front ends (src/platform/*) gather its input and play its output.
#pragma once

#include <string_view>
#include <utility>

#include "game/Frame.h"
#include "game/GameState.h"
#include "game/Rules.h"
#include "world/LevelFile.h"

namespace quill {

constexpr std::string_view kWindowTitle = "Quillibrant by morvane :: TF22 48-hr Game";
// The screens' texts, as the tests and tools compare them.
constexpr std::string_view kHelpText = lineText(Line::Help);
constexpr std::string_view kTitleText = lineText(Line::Title);
constexpr std::string_view kIntroText = lineText(Line::Intro);
constexpr std::string_view kEndingText = lineText(Line::Ending);

// The title shows until the start-up clock reaches 4 s, the intro until it reaches 9 s.
constexpr float kTitleEndSeconds = 4.0f;
constexpr float kIntroEndSeconds = 9.0f;

// During play the view shows a quarter of the room, 320 x 192, around the camera's
// centre, which keeps Vodiv's cell kCameraLead px left of and above it and stops at the
// room's sides and bottom (not at its top).
constexpr float kPlayHalfWidth = 160.0f, kPlayHalfHeight = 96.0f;
constexpr float kCameraLead = 32.0f;

// The text the title's and the intro's frames show (any other screen: the intro's).
const ShownText& screenTextOf(Screen screen);

class Game {
public:
    // A game on the level file whose numbers are `levels` (LevelFile.h).
    explicit Game(LevelNumbers levels = {}) : levels_(std::move(levels)) {}

    // All that the rules change. Copying it (`game.state = saved`) goes back to a saved
    // moment.
    GameState state;

    // Builds the state and places level 1 (called once, first, after the front end has
    // started its start-up clock).
    void startUp();
    // One displayed frame: a title or intro frame, or a frame of the loop (entering the
    // loop first when the screens end).
    FrameOutput step(const FrameInput& input);
    // For the level solver: one frame of play (the screens behind it) exactly as `step`
    // plays it, except that the cat, the stranger and the two flying pieces are not moved.
    // Nothing of theirs feeds back into Vodiv, the action item, the goal marker, the tiles
    // or the fade (they only show, talk and chime), so all of those come out as `step`
    // leaves them; the solver confirms every route it finds with `step` all the same.
    FrameOutput stepWithoutBystanders(const FrameInput& input);
    // The loop has ended: quitRequested was set in a frame of play.
    bool finished() const { return state.quitRequested; }

    // For tools: begin play at once, as after a key press on the title. Returns what it
    // asks of the music (`music` is the music's status now).
    FrameOutput skipScreens(SoundStatus music);
    // For tools: play level n (2..5) from its start, as after a level change.
    void startAtLevel(int n);

    const LevelNumbers& levels() const { return levels_; }

    // How a level begins; the two ways differ only where setupLevel says so.
    enum class LevelEntry {
        StartUp,      // level 1, once, from start-up
        LevelChange,  // levels 2..5, after the fade (or a tool's startAtLevel)
    };
    // Places the actors of level n from its header (nothing checks the header's values).
    void setupLevel(int n, LevelEntry entry);

private:
    // One step's input and output, and the music's status as the output leaves it.
    struct StepIO {
        const FrameInput& in;
        FrameOutput out;
        SoundStatus music;

        void send(SoundId sound, SoundAction action) {
            out.send(sound, action);
            if (sound == SoundId::Music) music = statusAfter(music, action);
        }
    };

    bool screenFrame(StepIO& io, float limitSeconds, Screen screen);
    void enterLoop(StepIO& io);
    void frame(StepIO& io, bool moveBystanders = true);
    void takeEvent(const StepIO& io);
    void fadeStep();
    void advanceLevel();
    void showEnding(StepIO& io);
    void followPlayer();
    void applyTalkAndActions(StepIO& io);
    void useItem(StepIO& io);
    void checkGoal(StepIO& io);
    void showLine(Color color, Line speech, float x, float y);
    bool nearPlayer(float x, float y) const;

    LevelNumbers levels_;
};

}  // namespace quill
