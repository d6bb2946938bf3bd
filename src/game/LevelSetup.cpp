// LevelSetup.cpp — placing the actors: once for level 1 at start-up, and at every level
// change for levels 2 to 5. Nothing here checks the level header's values.
#include "game/Game.h"

namespace quill {

void Game::setupLevel(int n, LevelEntry entry) {
    GameState& s = state;
    TileMap& tileMap = s.tileMap;
    const bool levelChange = entry == LevelEntry::LevelChange;
    // At a level change the room is read here, Vodiv goes back to (0, 0) and the last
    // speech leaves the caption. At start-up none of that: start-up has read level 1
    // (between its two loads of the sheet), Vodiv is new and the caption shows the help.
    if (levelChange) {
        tileMap.loadLevel(n, levels_);
        s.player.resetForLevel();
        s.caption.line = Line::None;
    }
    s.levelComplete = false;
    s.catGreetingPending = true;
    // The goal marker waits hidden at its own spot on level 1, and at another on the
    // later levels (the last level's marker looks different).
    const Position goal = levelChange ? kGoalSpot : kFirstGoalSpot;
    s.goalMarker.setupGoalMarker(n == kLastLevel, ImageId::ActorSheet, goal.x, goal.y + kDropHeight);
    s.cat.setup(kCatType, ImageId::ActorSheet, tileMap.catPos.x, tileMap.catPos.y);
    s.stranger.setup(tileMap.strangerType, ImageId::ActorSheet, tileMap.strangerPos.x,
                   tileMap.strangerPos.y);
    s.actionItem.setupActionItem(ImageId::ActorSheet, tileMap.itemType, tileMap.itemPos.x,
                               tileMap.itemPos.y);
    for (Prop& piece : s.flyingPieces)
        piece.setupActionItem(ImageId::ActorSheet, kFlyingPiece, tileMap.itemPos.x, tileMap.itemPos.y);
}

}  // namespace quill
