// TileMap.h — the room: a fixed grid of 20 x 12 tiles of 32 px, its level header, and
// the two body-box queries through which every actor learns about the world.
//
// The body box of an actor at (x, y) runs from x + 4 to x + 28 and from y + 4 to y + 32.
#pragma once

#include <array>

#include "world/Drawing.h"

namespace quill {

constexpr int kGridColumns = 20;
constexpr int kGridRows = 12;
constexpr int kTileSize = kCellSize;
constexpr int kTileCount = kGridColumns * kGridRows;
constexpr float kLevelWidth = kGridColumns * kTileSize;   // 640
constexpr float kLevelHeight = kGridRows * kTileSize;    // 384

struct LevelNumbers;

// The codes 0, 2 and 3 are solid. A 3 is solid but stored, and drawn, as a 1 (the
// plain background): the turning item's tile, which it opens.
constexpr bool solidTileCode(int code) { return code == 0 || code == 2 || code == 3; }
constexpr int storedTileCode(int code) { return code == 3 ? 1 : code; }

struct Tile {
    bool solid = false;
    int code = 0;   // the code as the loader stored it (a 3 stored as 1)
};

struct Position {
    float x = 0, y = 0;
};

class TileMap {
public:
    // Stored column by column: tile (c, r) is tiles[c * 12 + r].
    std::array<Tile, kTileCount> tiles{};
    int tileRow = 0;  // the row of the tile sheet this room's tiles come from
    int strangerType = 0;
    int itemType = 0;
    Position strangerPos;
    Position itemPos;
    Position catPos;

    static constexpr int index(int column, int row) { return column * kGridRows + row; }
    Tile& at(int column, int row) { return tiles[static_cast<std::size_t>(index(column, row))]; }
    const Tile& at(int column, int row) const {
        return tiles[static_cast<std::size_t>(index(column, row))];
    }

    // Fills the tiles and the nine header values with level n of the level file whose
    // numbers are `file` (LevelFile.h: all the loader reads of a file, up to where its
    // reading stops). Reads blocks 1 .. n, each over the one before; a read past the
    // last number keeps its destination and fails every later read of the call.
    // n <= 0 changes nothing. Once a block has been read with nothing left to read, the
    // blocks after it would all be the same, so the reading stops there: level
    // 2,000,000,000 of a five-level file loads as fast as level 6.
    void loadLevel(int n, const LevelNumbers& file);

    // The cell of the tile sheet that tile (column, row) shows (sheet::tileLeft and
    // tileTop; values far off the sheet are held at the int range and show nothing).
    CellRect cellOf(int column, int row) const;

    // True when the body box at (x, y) overlaps or touches (edges and corners count)
    // at least one solid tile. Exact: sums and comparisons in double.
    bool touchesSolidTile(float x, float y) const;
};

// True when the body box at (x, y) reaches outside the 640 x 384 level; an edge lying
// exactly on the level's edge is inside.
bool isOutsideLevel(float x, float y);

}  // namespace quill
