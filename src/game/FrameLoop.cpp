// FrameLoop.cpp — one frame of play: the event, the mode (fade, or keys and rules), the
// goal test, the updates, the music and the ending by the paused / finished flags, the
// view the frame is drawn through, and the camera. The simulation runs on while paused;
// only the picture and the music change.
#include "game/Game.h"

namespace quill {

FrameOutput Game::stepWithoutBystanders(const FrameInput& input) {
    if (state.paused && state.screen != Screen::Play) return step(input);
    StepIO io{input, FrameOutput{}, input.music};
    frame(io, false);
    return io.out;
}

void Game::frame(StepIO& io, bool moveBystanders) {
    GameState& s = state;
    takeEvent(io);

    if (s.levelComplete) {
        if (!s.gameFinished) fadeStep();
    } else if (!s.gameFinished) {
        s.player.applyKeys(HeldKeys{io.in.held.has(key::Left), io.in.held.has(key::Right),
                                    io.in.held.has(key::Space)});
        applyTalkAndActions(io);
    }

    checkGoal(io);

    if (moveBystanders) s.cat.update(s.tileMap);
    s.player.update(s.tileMap);
    if (moveBystanders) s.stranger.update(s.tileMap);
    s.actionItem.update(s.tileMap);
    if (moveBystanders) {
        s.flyingPieces[0].update(s.tileMap);
        s.flyingPieces[1].update(s.tileMap);
    }
    if (s.goalMarker.itemUsed) s.goalMarker.update(s.tileMap);

    // What the picture shows (Picture.cpp) follows the same two flags; here is what the
    // frame does besides: the music, and the ending's own text and view.
    if (s.paused && s.gameFinished) {
        // A black frame.
    } else if (s.paused) {
        if (io.music != SoundStatus::Paused) io.send(SoundId::Music, SoundAction::Pause);
    } else if (s.gameFinished) {
        showEnding(io);
        if (s.lastEvent.type == EventType::KeyPressed && s.lastEventOnEnding) s.quitRequested = true;
    } else {
        if (io.music == SoundStatus::Paused) io.send(SoundId::Music, SoundAction::Play);
    }

    // The frame is drawn through the view as it stands; the camera moves after it.
    io.out.view = s.view;
    followPlayer();
    s.screen = Screen::Play;
}

// At most one event a frame; a quiet frame repeats the effect of the last one taken.
void Game::takeEvent(const StepIO& io) {
    GameState& s = state;
    if (io.in.event.type != EventType::None) {
        s.lastEvent = io.in.event;
        s.lastEventOnEnding = s.gameFinished;
    }
    switch (s.lastEvent.type) {
    case EventType::Closed:
        s.quitRequested = true;
        break;
    case EventType::Resized:
    case EventType::LostFocus:
        s.paused = true;
        break;
    case EventType::GainedFocus:
    case EventType::MouseButtonPressed:
        s.paused = false;
        break;
    default:
        break;
    }
}

// The level-complete fade: 62 frames darker and darker, the level advances on the 63rd
// (kFadeFrames).
void Game::fadeStep() {
    state.fadeAlpha = static_cast<std::uint8_t>(state.fadeAlpha + kFadeStep);
    if (state.fadeAlpha > kFadeEnd) advanceLevel();
}

void Game::advanceLevel() {
    GameState& s = state;
    s.levelNumber = s.levelNumber + 1;
    s.fadeAlpha = 0;
    s.levelComplete = false;
    if (s.levelNumber > kLastLevel) {
        s.gameFinished = true;
        return;
    }
    setupLevel(s.levelNumber, LevelEntry::LevelChange);
}

// The ending screen: white text in its own view, the music stopped.
void Game::showEnding(StepIO& io) {
    ShownText& c = state.caption;
    c.x = 120;
    c.y = 16;
    c.color = Color{};
    c.size = 30;
    c.line = Line::Ending;
    state.view = View{320, 186, 320, 186};
    io.send(SoundId::Music, SoundAction::Stop);
}

// The camera follows Vodiv, held inside the room sideways and at the bottom, not at the top.
void Game::followPlayer() {
    const float x = state.player.x, y = state.player.y;
    constexpr float kLeftmost = kPlayHalfWidth;                 // 160
    constexpr float kRightmost = kLevelWidth - kPlayHalfWidth;  // 480
    constexpr float kLowest = kLevelHeight - kPlayHalfHeight;   // 288
    View& view = state.view;
    view.centerX = x < kLeftmost + kCameraLead    ? kLeftmost
                   : x > kRightmost + kCameraLead ? kRightmost
                                                  : x - kCameraLead;
    view.centerY = y > kLowest - kCameraLead ? kLowest : y + kCameraLead;
}

}  // namespace quill
