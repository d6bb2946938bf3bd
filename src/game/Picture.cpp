// Picture.cpp — the picture of a frame, built from the state.
#include "game/Picture.h"

#include "game/Game.h"

namespace quill {
namespace {

DrawText drawn(const ShownText& t) { return DrawText{t.text(), t.size, t.color, t.x, t.y}; }

void drawPlayer(const Player& player, Picture& picture) {
    DrawSprite s = drawnAt(player.sprite, player.x, player.y);
    s.mirrored = player.facingLeft;
    picture.add(s);
}

// Every tile, row by row, as a cell of the tile sheet.
void drawTiles(const TileMap& map, Picture& picture) {
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            DrawSprite s;
            s.image = ImageId::TileSheet;
            s.cell = map.cellOf(c, r);
            s.x = static_cast<float>(kTileSize * c);
            s.y = static_cast<float>(kTileSize * r);
            picture.add(s);
        }
}

void drawWorld(const GameState& g, Picture& picture) {
    drawTiles(g.tileMap, picture);
    picture.add(drawnAt(g.actionItem.sprite, g.actionItem.x, g.actionItem.y));
    for (const Prop& piece : g.flyingPieces)
        if (piece.visible) picture.add(drawnAt(piece.sprite, piece.x, piece.y));
    picture.add(drawnAt(g.stranger.sprite, g.stranger.x, g.stranger.y));
    picture.add(drawnAt(g.cat.sprite, g.cat.x, g.cat.y));
    if (g.goalMarker.itemUsed) picture.add(drawnAt(g.goalMarker.sprite, g.goalMarker.x, g.goalMarker.y));
    drawPlayer(g.player, picture);
    picture.add(drawn(g.caption));
    // The fade overlay: black over the whole level, at the fade's alpha.
    picture.add(DrawRect{0, 0, kLevelWidth, kLevelHeight, Color{0, 0, 0, g.fadeAlpha}});
}

}  // namespace

DrawSprite drawnAt(const Sprite& sprite, float x, float y) {
    DrawSprite s;
    s.image = sprite.image;
    s.cell = sprite.cell;
    s.x = x;
    s.y = y;
    s.angle = sprite.angle;
    return s;
}

void drawPicture(const GameState& g, const View& view, Picture& picture) {
    picture.view = view;
    picture.clear = Color{0, 0, 0, 255};
    picture.items.clear();
    picture.panels.clear();
    if (g.screen != Screen::Play) {
        picture.add(drawn(screenTextOf(g.screen)));
    } else if (g.paused && g.gameFinished) {
        // A black frame.
    } else if (g.paused) {
        picture.add(drawn(g.screenText));
        drawPlayer(g.player, picture);
    } else if (g.gameFinished) {
        picture.add(drawn(g.caption));
    } else {
        drawWorld(g, picture);
    }
}

Picture drawPicture(const GameState& state, const View& view) {
    Picture picture;
    drawPicture(state, view, picture);
    return picture;
}

}  // namespace quill
