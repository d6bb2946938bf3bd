// Levels.cpp — the five rooms of Vodiv's walk, drawn as text maps, and their writing
// into the game's level file (13 lines a level: the header, then 12 rows of 20 codes).
//
// Map legend, one character a tile:
//   '.' background (code 1)     '=' ground (code 0)       '#' wall (code 2)
//   '4' '5' '6' decorations (codes 4-6, not solid)
//   'S' the stranger, 'C' the cat, 'I' the action item (each on a background tile)
//   'i' the action item set into ground, 'j' set into a wall (the tile it can open)
#include "Levels.h"

#include <sstream>

#include "Sheet.h"

namespace quillassets {
namespace {

struct LevelMap {
    const char* name;
    int strangerType;
    int itemType;
    const char* rows[12];
};

const LevelMap kLevels[] = {
    {"the street outside home: an old lady wants help to cross; a fire hydrant",
     0, 0,
     {"....................",
      "......4........4....",
      "..........4.........",
      "....................",
      "####................",
      "#5##................",
      "####......4.........",
      "#5##................",
      "####.........I...4..",
      "####........====....",
      "####..6..6S.====.C6.",
      "===================="}},
    {"the insurance office: a seller stands on the trapdoor that the crank opens",
     1, 1,
     {"....................",
      "...4.....4.....4....",
      "....................",
      "......6......6......",
      "....................",
      ".....#...........###",
      ".....#..5...S....#.#",
      "============i=====.=",
      "....................",
      "..4.......4.....4...",
      "...5.......C.....5..",
      "===================="}},
    {"the park: a show-off up on the high lawn beside a spring",
     2, 2,
     {"....................",
      "....5.......5.......",
      "....4.......4....5..",
      "###.4.......4....4..",
      "###.4.......4I.S.4..",
      "###.4......======4..",
      "###.4.......4....4..",
      "###.4..===..4....4..",
      "###.4.......4....4..",
      "###==.......4....4..",
      "###..6..6...4..6C4..",
      "===================="}},
    {"the old town underpass: Vodiv's aunt by a fire hydrant at the top of the steps",
     3, 0,
     {"..##################",
      "....4.......4......5",
      "...................5",
      "...................5",
      "...................5",
      "..........S..I.....5",
      "..........======...5",
      ".......==.........45",
      "...................5",
      "....==.............5",
      "..6.......6......C.5",
      "===================="}},
    {"the Post Office: the clerk at the counter gate, a wheel in the counter wall",
     4, 1,
     {".............#......",
      "...4.........#...5..",
      ".............#......",
      ".............#..4...",
      ".....6.......#......",
      ".............#...6..",
      "...........S.j......",
      "......==..####......",
      ".............#......",
      "...==........#......",
      ".......C.....#......",
      "===================="}},
};

}  // namespace

bool writeLevels(std::ostream& out, std::string& error) {
    int levelNumber = 0;
    for (const LevelMap& level : kLevels) {
        ++levelNumber;
        int stranger[2] = {-1, -1}, item[2] = {-1, -1}, cat[2] = {-1, -1};
        std::ostringstream tiles;
        for (int r = 0; r < 12; ++r) {
            const std::string row = level.rows[r];
            if (row.size() != 20) {
                error = "level " + std::to_string(levelNumber) + ", map row " + std::to_string(r) +
                        ": " + std::to_string(row.size()) + " tiles, not 20";
                return false;
            }
            for (int c = 0; c < 20; ++c) {
                int code = 1;
                const auto place = [&](int* at, const char* who) {
                    if (at[0] >= 0) {
                        error = "level " + std::to_string(levelNumber) + ": a second " + who + " at row " +
                                std::to_string(r) + ", column " + std::to_string(c);
                        return false;
                    }
                    at[0] = c;
                    at[1] = r;
                    return true;
                };
                switch (row[static_cast<std::size_t>(c)]) {
                    case '.': code = 1; break;
                    case '=': code = 0; break;
                    case '#': code = 2; break;
                    case '4': case '5': case '6': code = row[static_cast<std::size_t>(c)] - '0'; break;
                    case 'S': if (!place(stranger, "stranger")) return false; break;
                    case 'C': if (!place(cat, "cat")) return false; break;
                    case 'I': if (!place(item, "action item")) return false; break;
                    case 'i': if (!place(item, "action item")) return false; code = 0; break;
                    case 'j': if (!place(item, "action item")) return false; code = 2; break;
                    default:
                        error = "level " + std::to_string(levelNumber) + ", map row " + std::to_string(r) +
                                ": unknown tile '" + row[static_cast<std::size_t>(c)] + "'";
                        return false;
                }
                tiles << (c ? " " : "") << code;
            }
            tiles << '\n';
        }
        if (stranger[0] < 0 || item[0] < 0 || cat[0] < 0) {
            error = "level " + std::to_string(levelNumber) + " lacks a stranger, an action item or a cat";
            return false;
        }
        out << tileRowOfLevel(levelNumber) << ' ' << level.strangerType << ' ' << level.itemType << ' '
            << stranger[0] << ' ' << stranger[1] << ' ' << item[0] << ' ' << item[1] << ' ' << cat[0] << ' '
            << cat[1] << '\n'
            << tiles.str();
    }
    return true;
}

}  // namespace quillassets
