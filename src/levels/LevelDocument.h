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

    // Which room, and which header value or tile, a number of the file stands for.
    struct Place {
        int level = 0;
        int headerField = -1;      // 0..8, or -1 for a tile
        int column = 0, row = 0;   // the tile, when headerField is -1
    };
    // The place of the token at `line` and `column` (both from 1, the column anywhere in
    // the token) of a level file's `text`, in whatever layout: the token's place among
    // the numbers the game reads, a token that is not a number counted as the game's
    // checker counts it. Nothing where no token stands, or past the fifth level. Where a
    // checker's problem about a file as the maker opened it is shown.
    static std::optional<Place> placeIn(std::string_view text, int line, int column);
    // The same in text(): where the checker's problem about the file being edited is shown.
    std::optional<Place> placeOf(int line, int column) const { return placeIn(text(), line, column); }

private:
    std::array<LevelBlock, kLastLevel> rooms_{};
};

}  // namespace quill::levels
