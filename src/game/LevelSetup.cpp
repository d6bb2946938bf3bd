// LevelSetup.cpp — placing the actors: once for level 1 at start-up, and at every level
// change for levels 2 to 5. Nothing here checks the level header's values.
#include "game/Game.h"

#include "world/SheetLayout.h"

namespace quill {

void Game::placeFirstLevel() {
    levelComplete = false;
    catGreetingPending = true;
    goalMarker.sprite.setCell(ImageId::ActorSheet, sheet::kLetter.left, sheet::kLetter.top);
    goalMarker.x = 608;
    goalMarker.y = 200;
    goalMarker.itemUsed = false;
    stranger.setup(tileMap.strangerType, ImageId::ActorSheet, tileMap.strangerPos.x,
                   tileMap.strangerPos.y);
    cat.setup(kCatType, ImageId::ActorSheet, tileMap.catPos.x, tileMap.catPos.y);
    actionItem.setupActionItem(ImageId::ActorSheet, tileMap.itemType, tileMap.itemPos.x,
                               tileMap.itemPos.y);
    for (Prop& piece : flyingPieces)
        piece.setupActionItem(ImageId::ActorSheet, kFlyingPiece, tileMap.itemPos.x, tileMap.itemPos.y);
}

void Game::setupLevel(int n) {
    tileMap.loadLevel(n, paths.levels);
    player.resetForLevel();
    catGreetingPending = true;
    caption.line = Line::None;
    goalMarker.setupGoalMarker(n == kLastLevel, ImageId::ActorSheet, 576, 192);
    cat.setup(kCatType, ImageId::ActorSheet, tileMap.catPos.x, tileMap.catPos.y);
    stranger.setup(tileMap.strangerType, ImageId::ActorSheet, tileMap.strangerPos.x,
                   tileMap.strangerPos.y);
    actionItem.setupActionItem(ImageId::ActorSheet, tileMap.itemType, tileMap.itemPos.x,
                               tileMap.itemPos.y);
    for (Prop& piece : flyingPieces)
        piece.setupActionItem(ImageId::ActorSheet, kFlyingPiece, tileMap.itemPos.x, tileMap.itemPos.y);
}

}  // namespace quill
