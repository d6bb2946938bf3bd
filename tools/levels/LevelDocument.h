// LevelDocument.h — a level file as the level editor edits it: its five rooms, each a
// header and 12 rows of 20 tile codes, read as the game reads them and written in the
// game's own tidy layout (13 lines a level). The editor's page calls it through the
// game's WebAssembly, so that the file it reads and writes is the game's, never a second
// model of it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "game/Rules.h"
#include "world/LevelFile.h"

namespace quill::levels {

class LevelDocument {
public:
    // The rooms of a level file's text, each as the game loads it (level n read over
    // level n - 1, as a level change reads it): a file cut short or broken opens as the
    // game would play it. A tile the file gives as 3 (solid, shown as background) stays 3.
    static LevelDocument fromText(std::string_view text);

    // The file in the game's own layout: five levels, 13 lines each.
    std::string text() const;
    // Room `level` (1..5).
    const LevelBlock& room(int level) const { return rooms_[static_cast<std::size_t>(level - 1)]; }

    // One tile's code, or one header value (its place in the header's order: tileRow,
    // strangerType, itemType, strangerColumn, strangerRow, itemColumn, itemRow, catColumn,
    // catRow). False when the value is already so, or the place is not one of the file's.
    bool setTile(int level, int column, int row, int code);
    bool setHeader(int level, int field, int value);

    // Which room, and which header value or tile, the text's line and column (from 1)
    // name in text(): where the checker's problem about it is shown.
    struct Place {
        int level = 0;
        int headerField = -1;      // 0..8, or -1 for a tile
        int column = 0, row = 0;   // the tile, when headerField is -1
    };
    std::optional<Place> placeOf(int line, int column) const;

private:
    std::array<LevelBlock, kLastLevel> rooms_{};
};

}  // namespace quill::levels
