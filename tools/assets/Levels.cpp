// Levels.cpp — the five rooms of Vodiv's walk, drawn as text maps, and their writing
// into the game's level file (13 lines a level: the header, then 12 rows of 20 codes).
//
// Map legend, one character a tile:
//   '.' background (code 1)     '=' ground (code 0)       '#' wall (code 2)
//   '4' '5' '6' decorations (codes 4-6, not solid)
//   'S' the stranger, 'C' the cat, 'I' the action item (each on a background tile)
//   'k' the turning item set into a tile that is solid but drawn as background
//       (code 3): the item is the one thing in the way, and once turned the way is open
#include "Levels.h"

#include "Sheet.h"
#include "world/LevelFile.h"

namespace quillassets {
namespace {

struct LevelMap {
    const char* name;
    int strangerType;
    int itemType;
    const char* rows[12];
};

const LevelMap kLevels[] = {
    {"the street outside home: the hydrant stands on the top terrace, reached by the steps "
     "at the far end of the street; the letter falls onto the lowest step",
     0, 0,
     {"..........4.........",
      "....4..........4....",
      ".......I............",
      ".....=======.....4..",
      "..4.................",
      "............===.....",
      ".......4............",
      "...............===..",
      "######..............",
      "######............==",
      "#5##5#.S...6..C..6..",
      "===================="}},
    {"the insurance office: along the upper floor, down at its end, back along the middle "
     "floor to the trapdoor the seller stands on; the crank opens it onto the ground floor",
     1, 1,
     {".................###",
      "...4.......4.....###",
      "......5......5...###",
      "===============..###",
      ".................###",
      ".........6...4...###",
      "..S.........5....#..",
      "==k===============..",
      ".................#..",
      "....4........6...#..",
      ".....5....C....5....",
      "===================="}},
    {"the park: along the lawn to the far end, then up the terraces, the widest gap "
     "needing a run-up, to the spring on the high lawn",
     2, 2,
     {"....................",
      "....................",
      ".....I..............",
      "....========........",
      "..............6.....",
      ".............====...",
      "..........6.........",
      ".........===......5.",
      "..............6.5.4.",
      ".............===4.4.",
      "..S......C......4.4.",
      "===================="}},
    {"the old town underpass: over the bridge, down to the street, and up the steps under "
     "the bridge to the hydrant by Vodiv's aunt",
     3, 0,
     {"................4..5",
      "...6...............5",
      "==============.....5",
      "...................5",
      ".........4.........5",
      "..I.S..............5",
      ".====.......6......5",
      "...................5",
      "..4...===..........5",
      "...................5",
      "......6....====..C.5",
      "===================="}},
    {"the Post Office: up the shelves to the gallery, where a wheel set in the counter "
     "wall is the only way through to the parcel",
     4, 1,
     {"................#...",
      "....5....4......#...",
      "................k...",
      "...........######...",
      "............6...#...",
      ".....===........#...",
      "..4.............#...",
      "..........===...#.66",
      "................#.66",
      ".............===#...",
      "..S......C......#...",
      "===================="}},
};
}  // namespace

bool writeLevels(std::ostream& out, std::string& error) {
    int levelNumber = 0;
    for (const LevelMap& level : kLevels) {
        ++levelNumber;
        quill::LevelBlock block;
        block.tileRow = layout::roomTileRow(levelNumber);
        block.strangerType = level.strangerType;
        block.itemType = level.itemType;
        bool stranger = false, item = false, cat = false;
        for (int r = 0; r < quill::kGridRows; ++r) {
            const std::string row = level.rows[r];
            if (row.size() != quill::kGridColumns) {
                error = "level " + std::to_string(levelNumber) + ", map row " + std::to_string(r) +
                        ": " + std::to_string(row.size()) + " tiles, not 20";
                return false;
            }
            for (int c = 0; c < quill::kGridColumns; ++c) {
                int code = 1;
                const auto place = [&](bool& placed, int& column, int& rowAt, const char* who) {
                    if (placed) {
                        error = "level " + std::to_string(levelNumber) + ": a second " + who + " at row " +
                                std::to_string(r) + ", column " + std::to_string(c);
                        return false;
                    }
                    placed = true;
                    column = c;
                    rowAt = r;
                    return true;
                };
                switch (row[static_cast<std::size_t>(c)]) {
                    case '.': code = 1; break;
                    case '=': code = 0; break;
                    case '#': code = 2; break;
                    case '4': case '5': case '6': code = row[static_cast<std::size_t>(c)] - '0'; break;
                    case 'S':
                        if (!place(stranger, block.strangerColumn, block.strangerRow, "stranger")) return false;
                        break;
                    case 'C': if (!place(cat, block.catColumn, block.catRow, "cat")) return false; break;
                    case 'I': if (!place(item, block.itemColumn, block.itemRow, "action item")) return false; break;
                    case 'k':
                        if (!place(item, block.itemColumn, block.itemRow, "action item")) return false;
                        code = 3;
                        break;
                    default:
                        error = "level " + std::to_string(levelNumber) + ", map row " + std::to_string(r) +
                                ": unknown tile '" + row[static_cast<std::size_t>(c)] + "'";
                        return false;
                }
                block.codes[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = code;
            }
        }
        if (!stranger || !item || !cat) {
            error = "level " + std::to_string(levelNumber) + " lacks a stranger, an action item or a cat";
            return false;
        }
        quill::writeBlock(out, block);
    }
    return true;
}

}  // namespace quillassets
