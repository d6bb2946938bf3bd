// Rules.cpp — how the actors act on one another: the stranger and the cat talk, the
// cat greets Vodiv once per level, X or C uses the action item by its type, and
// touching the revealed goal marker ends the level. Run before the actors move.
#include <cmath>

#include "game/Game.h"
#include "platform/Keys.h"
#include "world/SheetLayout.h"

namespace quill {
namespace {

constexpr float kNear = 64.0f;
constexpr Color kStrangerColor{0, 0, 0, 255};
constexpr Color kCatColor{0, 0, 255, 255};
constexpr Color kVodivColor{255, 0, 0, 255};

constexpr float kTurnStep = 2.5f;     // degrees clockwise on screen, per frame held
constexpr float kTurnOpen = 280.0f;   // an angle below this opens the tile (33rd frame)

}  // namespace

bool Game::nearPlayer(float x, float y) const {
    return centreDistance(player.x, player.y, x, y) < kNear;
}

// The speaker's line in the caption, 60 px left of and 16 px above its cell.
void Game::showLine(Color color, Line speech, float x, float y) {
    caption.color = color;
    caption.line = speech;
    caption.x = x - 60.0f;
    caption.y = y - 16.0f;
}

void Game::applyTalkAndActions() {
    // Rule 1: the stranger talks until the item has been used.
    if (nearPlayer(stranger.x, stranger.y) && !goalMarker.itemUsed)
        showLine(kStrangerColor, stranger.speech, stranger.x, stranger.y);

    // Rule 2: the cat greets once per level and always has the last word over the stranger.
    if (nearPlayer(cat.x, cat.y)) {
        if (catGreetingPending) {
            platform->play(SoundId::Ding);
            catGreetingPending = false;
        }
        showLine(kCatColor, cat.speech, cat.x, cat.y);
    }

    // Rule 3: the action key, held (not pressed), within reach of an unused item.
    const bool actionHeld = platform->isKeyHeld(key::X) || platform->isKeyHeld(key::C);
    if (!actionHeld || goalMarker.itemUsed || !withinReach(actionItem, player)) return;

    switch (actionItem.type) {
    case kGushItem:  // the gush: throws the pieces left and pushes the stranger up and left
        showLine(kVodivColor, player.speech, player.x, player.y);
        platform->play(SoundId::Gush);
        flyingPieces[0].vx = -5.5f;
        flyingPieces[0].vy = -0.5f;
        flyingPieces[1].vx = -4.5f;
        flyingPieces[1].vy = -0.5f;
        flyingPieces[0].visible = flyingPieces[1].visible = true;
        actionItem.setCell(ImageId::ActorSheet, sheet::kHydrantGushing);
        goalMarker.itemUsed = true;
        stranger.vx = stranger.vx - 3.5f;
        stranger.vy = stranger.vy - 2.5f;
        break;
    case kTurningItem: {  // the turning item: opens the tile under its centre when turned far enough
        showLine(kVodivColor, player.speech, player.x, player.y);
        float& angle = actionItem.sprite.angle;
        angle = angle - kTurnStep;
        if (angle < 0) angle = angle + 360.0f;
        if (angle < kTurnOpen) {
            stranger.liftDone = true;
            if (stranger.type == kInsurerType) stranger.setCell(ImageId::ActorSheet, sheet::kInsurerStartled);
            platform->play(SoundId::Click);
            // Column and row of the item's centre, fractions dropped toward zero; only a
            // tile inside the grid can open.
            const float column = std::trunc((actionItem.x + 16.0f) / 32.0f);
            const float row = std::trunc((actionItem.y + 16.0f) / 32.0f);
            if (column >= 0 && column < kColumns && row >= 0 && row < kRows)
                tileMap.at(static_cast<int>(column), static_cast<int>(row)).solid = false;
            goalMarker.itemUsed = true;
        }
        break;
    }
    case kSpringItem:  // the spring: flings the stranger steeply up
        showLine(kVodivColor, player.speech, player.x, player.y);
        platform->play(SoundId::Spring);
        actionItem.setCell(ImageId::ActorSheet, sheet::kSpringSprung);
        stranger.vx = 1.5f;
        stranger.vy = -28.5f;
        goalMarker.itemUsed = true;
        break;
    default:  // any other item does nothing
        break;
    }
}

void Game::checkGoal() {
    if (reachesGoal(player, goalMarker) && !levelComplete) {
        levelComplete = true;
        platform->play(SoundId::Ding);
    }
}

}  // namespace quill
