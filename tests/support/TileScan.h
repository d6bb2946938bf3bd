// TileScan.h — the plain answer to "does this body box touch a solid tile?": every one of
// the room's 240 tiles looked at in turn. TileMap::touchesSolidTile visits only the few
// tiles the box can reach, and must always agree with this.
#pragma once

#include "world/TileMap.h"

namespace quill::testsupport {

// True when the body box at (x, y) (x + 4 .. x + 28, y + 4 .. y + 32) overlaps or touches
// (edges and corners count) at least one solid tile. Sums and comparisons in double.
inline bool touchesSolidTileScan(const TileMap& map, float x, float y) {
    const double left = static_cast<double>(x) + 4, right = static_cast<double>(x) + 28;
    const double top = static_cast<double>(y) + 4, bottom = static_cast<double>(y) + 32;
    bool touched = false;
    for (int c = 0; c < kGridColumns; ++c) {
        for (int r = 0; r < kGridRows; ++r) {
            const double tileLeft = kTileSize * c, tileTop = kTileSize * r;
            if (map.at(c, r).solid && tileLeft + kTileSize >= left && tileTop + kTileSize >= top &&
                right >= tileLeft && bottom >= tileTop)
                touched = true;
        }
    }
    return touched;
}

}  // namespace quill::testsupport
