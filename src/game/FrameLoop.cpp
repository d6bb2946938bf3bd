// FrameLoop.cpp — one frame of play: the event, the mode (fade, or keys and rules), the
// goal test, the updates, the drawing by the paused / finished flags, the camera and
// the display. The simulation runs on while paused; only the picture and music change.
#include "game/Game.h"

#include "platform/Keys.h"

namespace quill {
namespace {

constexpr Color kClearColor{0, 0, 0, 255};

}  // namespace

void Game::frame() {
    takeEvent();

    if (levelComplete) {
        if (!gameFinished) fadeStep();
    } else if (!gameFinished) {
        player.applyKeys(heldKeys());
        applyTalkAndActions();
    }

    checkGoal();

    cat.update(tileMap);
    player.update(tileMap);
    stranger.update(tileMap);
    actionItem.update(tileMap);
    flyingPieces[0].update(tileMap);
    flyingPieces[1].update(tileMap);
    if (goalMarker.itemUsed) goalMarker.update(tileMap);

    platform->clear(kClearColor);
    if (paused && gameFinished) {
        // A black frame.
    } else if (paused) {
        platform->draw(screenText.drawn());
        drawPlayer();
        if (platform->status(SoundId::Music) != SoundStatus::Paused) platform->pause(SoundId::Music);
    } else if (gameFinished) {
        drawEnding();
        if (lastEvent.type == EventType::KeyPressed && lastEventOnEnding) quitRequested = true;
    } else {
        if (platform->status(SoundId::Music) == SoundStatus::Paused) platform->play(SoundId::Music);
        drawWorld();
    }

    followPlayer();
    shownScreen = Screen::Play;
    platform->display();
}

// At most one event a frame; a quiet frame repeats the effect of the last one taken.
void Game::takeEvent() {
    Event event;
    if (platform->pollEvent(event)) {
        lastEvent = event;
        lastEventOnEnding = gameFinished;
    }
    switch (lastEvent.type) {
    case EventType::Closed:
        quitRequested = true;
        break;
    case EventType::Resized:
    case EventType::LostFocus:
        paused = true;
        break;
    case EventType::GainedFocus:
    case EventType::MouseButtonPressed:
        paused = false;
        break;
    default:
        break;
    }
}

HeldKeys Game::heldKeys() const {
    return HeldKeys{platform->isKeyHeld(key::Left), platform->isKeyHeld(key::Right),
                    platform->isKeyHeld(key::Space)};
}

// The level-complete fade: 62 frames darker and darker, the level advances on the 63rd
// (kFadeFrames).
void Game::fadeStep() {
    fadeAlpha = static_cast<std::uint8_t>(fadeAlpha + kFadeStep);
    if (fadeAlpha > kFadeEnd) advanceLevel();
    fadeOverlay.color = Color{0, 0, 0, fadeAlpha};
}

void Game::advanceLevel() {
    levelNumber = levelNumber + 1;
    fadeAlpha = 0;
    levelComplete = false;
    if (levelNumber > kLastLevel) {
        gameFinished = true;
        return;
    }
    setupLevel(levelNumber, LevelEntry::LevelChange);
}

void Game::drawPlayer() {
    player.sprite.x = player.x;
    player.sprite.y = player.y;
    player.sprite.mirrored = player.facingLeft;
    platform->draw(player.sprite);
}

// Every tile, row by row, as a cell of the tile sheet.
void Game::drawTiles() {
    if (!platform->keepsDrawing()) return;
    Sprite sprite;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const CellRect cell = tileMap.cellOf(c, r);
            sprite.setCell(ImageId::TileSheet, cell.left, cell.top);
            sprite.x = static_cast<float>(kTileSize * c);
            sprite.y = static_cast<float>(kTileSize * r);
            platform->draw(sprite);
        }
    }
}

void Game::drawWorld() {
    const auto drawAt = [this](Sprite& sprite, float x, float y) {
        sprite.x = x;
        sprite.y = y;
        platform->draw(sprite);
    };
    drawTiles();
    drawAt(actionItem.sprite, actionItem.x, actionItem.y);
    for (Prop& piece : flyingPieces)
        if (piece.visible) drawAt(piece.sprite, piece.x, piece.y);
    drawAt(stranger.sprite, stranger.x, stranger.y);
    drawAt(cat.sprite, cat.x, cat.y);
    if (goalMarker.itemUsed) drawAt(goalMarker.sprite, goalMarker.x, goalMarker.y);
    drawPlayer();
    platform->draw(caption.drawn());
    platform->draw(fadeOverlay);
}

// The ending screen: white text in its own view, the music stopped, nothing else drawn.
void Game::drawEnding() {
    caption.x = 120;
    caption.y = 16;
    caption.color = Color{};
    caption.size = 30;
    caption.line = Line::Ending;
    view = View{320, 186, 320, 186};
    platform->setView(view);
    platform->stop(SoundId::Music);
    platform->draw(caption.drawn());
}

// The camera follows Vodiv, held inside the room sideways and at the bottom, not at the top.
void Game::followPlayer() {
    const float x = player.x, y = player.y;
    constexpr float kLeftmost = kPlayHalfWidth;                 // 160
    constexpr float kRightmost = kLevelWidth - kPlayHalfWidth;  // 480
    constexpr float kLowest = kLevelHeight - kPlayHalfHeight;   // 288
    view.centerX = x < kLeftmost + kCameraLead    ? kLeftmost
                   : x > kRightmost + kCameraLead ? kRightmost
                                                  : x - kCameraLead;
    view.centerY = y > kLowest - kCameraLead ? kLowest : y + kCameraLead;
    platform->setView(view);
}

}  // namespace quill
