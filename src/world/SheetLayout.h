// SheetLayout.h — where each picture sits on the sprite sheet, said once. The actors'
// set-up and animation, the item rules and the tiles read their cells from here; so do
// the asset generator that paints the sheet (tools/assets), the level checker that looks
// for empty tile cells (src/levels) and the asset tests. Plain numbers, no SFML.
//
// The sheet is 8 x 9 cells of 32 x 32 pixels (256 x 288). Rows 0-3 hold the figures and
// props, rows 4-8 the tiles of the five rooms:
//
//   column:  0          1      2         3           4           5          6         7
//   row 0    Vodiv 0    -      -         -           lady        hydrant    splash    insurer
//   row 1    Vodiv 1    -      -         -           lady 2      gushing    startled  insurer 2
//   row 2    Vodiv 2    -      -         -           valve       show-off   aunt      letter
//   row 3    Vodiv 3    clerk  spring    sprung      cat         show-off 2 aunt 2    computer
//   row 4+n  -          code 0 code 1/3  code 2      -           code 4     code 5    code 6
#pragma once

#include "world/Drawing.h"

namespace quill::sheet {

constexpr int kCell = kCellSize;  // every picture is one 32 x 32 cell
constexpr int kCellColumns = 8;
constexpr int kCellRows = 9;
constexpr int kWidth = kCell * kCellColumns;  // 256
constexpr int kHeight = kCell * kCellRows;    // 288

// The top-left pixel of a cell.
struct Cell {
    int left = 0, top = 0;

    // The cell `frames` rows further down: a figure's next animation frame.
    constexpr Cell down(int frames) const { return {left, top + kCell * frames}; }
    // The whole cell, as a sprite shows it.
    constexpr CellRect rect() const { return {left, top, kCell, kCell}; }
    friend constexpr bool operator==(Cell a, Cell b) { return a.left == b.left && a.top == b.top; }
    friend constexpr bool operator!=(Cell a, Cell b) { return !(a == b); }
    friend constexpr bool operator<(Cell a, Cell b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    }
};

// --- Vodiv: column 0, one frame a row -------------------------------------------------------
constexpr Cell kVodiv{0, 0};
constexpr int kVodivFrames = 4;  // frames 0-1 standing, 2-3 walking
constexpr Cell vodivFrame(int frame) { return kVodiv.down(frame); }

// --- the strangers and the cat ----------------------------------------------------------------
// A figure that stands in the room: its base cell, and whether it breathes (a second
// frame in the cell below the base).
struct Figure {
    Cell base;
    bool breathes;
};

// By stranger type, 0 to 4 (the level file's numbers).
constexpr Figure kStrangers[] = {
    {{128, 0}, true},   // 0: the old lady who needs help crossing the street
    {{224, 0}, true},   // 1: the insurance seller
    {{160, 64}, true},  // 2: the show-off
    {{192, 64}, true},  // 3: Vodiv's aunt
    {{32, 96}, false},  // 4: the delivery clerk
};
constexpr Figure kCat{{128, 96}, false};
// The insurance seller, startled off his feet when the valve turns.
constexpr Cell kInsurerStartled{192, 32};

// --- the action items, the flying pieces and the goal marker ----------------------------------
constexpr Cell kHydrant{160, 0};         // item 0
constexpr Cell kHydrantGushing{160, 32}; // item 0 once used
constexpr Cell kSplash{192, 0};          // the two flying pieces
constexpr Cell kValve{128, 64};          // item 1 (turns in place, no cell of its own once used)
constexpr Cell kSpring{64, 96};          // item 2
constexpr Cell kSpringSprung{96, 96};    // item 2 once used
// An item of any other type has no picture of its own: it shows the clerk's cell.
constexpr Cell kOddItem = kStrangers[4].base;
constexpr Cell kLetter{224, 64};         // the goal marker of levels 1 to 4
constexpr Cell kComputer{224, 96};       // the goal marker of the last level

// --- the tiles ---------------------------------------------------------------------------------
// Each room has a row of tiles; the shipped level n uses row 3 + n (rows 4 to 8).
constexpr int kFirstRoomRow = 4;
constexpr int kRoomCount = 5;
constexpr int roomTileRow(int level) { return kFirstRoomRow - 1 + level; }

// A tile of code `code` (as the loader stores it: a 3 is stored as 1) shows column
// code + 1 of the room's row `tileRow`. In long long, so that any value a level file
// holds has its true pixel offset, far off the sheet or not.
constexpr long long tileLeft(long long code) { return kCell * (code + 1); }
constexpr long long tileTop(long long tileRow) { return kCell * tileRow; }

}  // namespace quill::sheet
