// LevelCheck.h — what makes a level file not a proper five-level file of the game, each
// problem with its line and column: a token that is not a 32-bit integer, a level cut
// short, fewer than five levels, data after the fifth, objects placed outside the room
// or inside a solid tile, types outside their tables, tiles whose sheet cells are
// empty, and a solid start tile. Used by quillibrant-check and its tests.
#pragma once

#include <string>
#include <vector>

#include "game/Rules.h"
#include "world/LevelFile.h"

namespace quill::levels {

constexpr int kLevelCount = kLastLevel;
constexpr int kHeaderValues = kLevelHeaderValues;  // world/LevelFile.h: a level's block
constexpr int kBlockValues = kLevelBlockValues;    // 249

// Which cells of the sprite sheet (world/SheetLayout.h) show nothing (fully transparent).
struct SheetCells {
    std::string path;
    int width = 0, height = 0;         // in pixels
    std::vector<bool> emptyCells;      // row by row, (width / sheet::kCell) cells a row

    // True when the cell (left, top) is not wholly on the sheet or shows nothing.
    bool cellEmpty(long long left, long long top) const;
};

// The empty cells of a sheet given as its pixels, 4 bytes each (red, green, blue, alpha),
// row by row: a cell is empty when every pixel of it has alpha 0.
SheetCells sheetCellsOf(const unsigned char* rgba, int width, int height, std::string path);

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
