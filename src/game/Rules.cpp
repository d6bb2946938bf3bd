// Rules.cpp — how the actors act on one another: the stranger and the cat talk, the
// cat greets Vodiv once per level, X or C uses the action item by its type, and
// touching the revealed goal marker ends the level. Run before the actors move.
#include "game/Game.h"
#include "world/SheetLayout.h"

namespace quill {
namespace {

constexpr Color kStrangerColor{0, 0, 0, 255};
constexpr Color kCatColor{0, 0, 255, 255};
constexpr Color kVodivColor{255, 0, 0, 255};

// The speaker's line shows this far left of and above its cell.
constexpr float kLineLeft = 60.0f;
constexpr float kLineUp = 16.0f;

// The gush throws the two pieces left and a little up, and knocks the stranger back.
constexpr float kFirstPieceVx = -5.5f, kSecondPieceVx = -4.5f, kPieceVy = -0.5f;
constexpr float kGushPushVx = -3.5f, kGushPushVy = -2.5f;
// The spring flings the stranger steeply up and a little right (its speeds are set,
// not added).
constexpr float kSpringVx = 1.5f, kSpringVy = -28.5f;

}  // namespace

bool Game::nearPlayer(float x, float y) const {
    return centreDistance(state.player.x, state.player.y, x, y) < kNear;
}

// The speaker's line in the caption, 60 px left of and 16 px above its cell.
void Game::showLine(Color color, Line speech, float x, float y) {
    ShownText& caption = state.caption;
    caption.color = color;
    caption.line = speech;
    caption.x = x - kLineLeft;
    caption.y = y - kLineUp;
}

void Game::applyTalkAndActions(StepIO& io) {
    GameState& s = state;
    // The stranger talks until the item has been used.
    const Character& stranger = s.stranger;
    if (nearPlayer(stranger.x, stranger.y) && !s.goalMarker.itemUsed)
        showLine(kStrangerColor, stranger.speech, stranger.x, stranger.y);

    // The cat greets once per level and always has the last word over the stranger.
    const Character& cat = s.cat;
    if (nearPlayer(cat.x, cat.y)) {
        if (s.catGreetingPending) {
            io.send(SoundId::Ding, SoundAction::Play);
            s.catGreetingPending = false;
        }
        showLine(kCatColor, cat.speech, cat.x, cat.y);
    }

    // The action key, held (not pressed), within reach of an unused item, uses it by its type.
    const bool actionHeld = io.in.held.has(key::X) || io.in.held.has(key::C);
    if (actionHeld && !s.goalMarker.itemUsed && withinReach(s.actionItem, s.player)) useItem(io);
}

void Game::useItem(StepIO& io) {
    GameState& s = state;
    const Player& player = s.player;
    Character& stranger = s.stranger;
    Prop& actionItem = s.actionItem;
    auto& flyingPieces = s.flyingPieces;
    switch (actionItem.type) {
    case kHydrantItem:  // the gush: throws the pieces left and pushes the stranger up and left
        showLine(kVodivColor, player.speech, player.x, player.y);
        io.send(SoundId::Gush, SoundAction::Play);
        flyingPieces[0].vx = kFirstPieceVx;
        flyingPieces[0].vy = kPieceVy;
        flyingPieces[1].vx = kSecondPieceVx;
        flyingPieces[1].vy = kPieceVy;
        flyingPieces[0].visible = flyingPieces[1].visible = true;
        actionItem.setCell(ImageId::ActorSheet, sheet::kHydrantGushing);
        s.goalMarker.itemUsed = true;
        stranger.vx = stranger.vx + kGushPushVx;
        stranger.vy = stranger.vy + kGushPushVy;
        break;
    case kValveItem: {  // the turning item: opens the tile under its centre when turned far enough
        showLine(kVodivColor, player.speech, player.x, player.y);
        float& angle = actionItem.sprite.angle;
        angle = angle - kTurnStep;
        if (angle < 0) angle = angle + 360.0f;  // kept within 0 .. 360
        if (angle < kTurnOpen) {
            stranger.cellFrozen = true;
            if (stranger.type == kInsurerType) stranger.setCell(ImageId::ActorSheet, sheet::kInsurerStartled);
            io.send(SoundId::Click, SoundAction::Play);
            // Only a tile inside the grid can open.
            int column = 0, row = 0;
            if (tileUnderCentre(actionItem.x, actionItem.y, column, row))
                s.tileMap.at(column, row).solid = false;
            s.goalMarker.itemUsed = true;
        }
        break;
    }
    case kSpringItem:  // the spring: flings the stranger steeply up
        showLine(kVodivColor, player.speech, player.x, player.y);
        io.send(SoundId::Spring, SoundAction::Play);
        actionItem.setCell(ImageId::ActorSheet, sheet::kSpringSprung);
        stranger.vx = kSpringVx;
        stranger.vy = kSpringVy;
        s.goalMarker.itemUsed = true;
        break;
    default:  // any other item does nothing
        break;
    }
}

void Game::checkGoal(StepIO& io) {
    if (reachesGoal(state.player, state.goalMarker) && !state.levelComplete) {
        state.levelComplete = true;
        io.send(SoundId::Ding, SoundAction::Play);
    }
}

}  // namespace quill
