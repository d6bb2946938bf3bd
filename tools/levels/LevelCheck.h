// LevelCheck.h — what makes a level file not a proper five-level file of the game, each
// problem with its line and column: a token that is not a 32-bit integer, a level cut
// short, fewer than five levels, data after the fifth, objects placed outside the room
// or inside a solid tile, types outside their tables, tiles whose sheet cells are
// empty, and a solid start tile. Used by quillibrant-check and its tests.
#pragma once

#include <string>
#include <vector>

#include "game/Rules.h"

namespace quill::levels {

constexpr int kLevelCount = kLastLevel;
constexpr int kHeaderValues = 9;
constexpr int kBlockValues = kHeaderValues + 20 * 12;  // 249

// Which 32 x 32 cells of the sprite sheet show nothing (fully transparent).
struct SheetCells {
    std::string path;
    int width = 0, height = 0;         // in pixels
    std::vector<bool> emptyCells;      // row by row, (width / 32) cells a row

    // True when the cell (left, top) is not wholly on the sheet or shows nothing.
    bool cellEmpty(long long left, long long top) const;
};

struct Problem {
    int line = 0, column = 0;  // from 1
    std::string message;
};

struct CheckResult {
    std::vector<Problem> problems;
    int completeLevels = 0;  // whole blocks of 249 numbers among the first five
};

// Checks the text of a level file. `sheet` may be null: the tile pictures are then
// not checked.
CheckResult checkLevelText(const std::string& text, const SheetCells* sheet);

// "FILE:LINE:COLUMN: message"
std::string formatProblem(const std::string& file, const Problem& problem);

}  // namespace quill::levels
