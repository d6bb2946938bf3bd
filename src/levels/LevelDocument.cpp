// LevelDocument.cpp — see LevelDocument.h.
#include "levels/LevelDocument.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "world/TileMap.h"

namespace quill::levels {
namespace {

// A header position in pixels, back in whole tiles (held within the int range: the
// loader keeps places far off the room as floats, which cannot say every such number).
int tilesOf(float pixels) {
    const double tiles = std::round(static_cast<double>(pixels) / kTileSize);
    // The clamp comes before the cast because a double outside the int range has no defined
    // conversion. 68719476736 px are 2147483648 tiles, one more than an int holds, and give
    // 2147483647.
    return static_cast<int>(std::clamp(tiles, -2147483648.0, 2147483647.0));
}

}  // namespace

LevelDocument LevelDocument::fromText(std::string_view text) {
    LevelDocument doc;
    const LevelNumbers numbers = levelNumbers(text);
    // One map serves all five levels in order, so that whatever a short file fails to set keeps
    // the value the level before left there.
    TileMap map;
    for (int level = 1; level <= kLastLevel; ++level) {
        map.loadLevel(level, numbers);
        LevelBlock& b = doc.rooms_[static_cast<std::size_t>(level - 1)];
        b.tileRow = map.tileRow;
        b.strangerType = map.strangerType;
        b.itemType = map.itemType;
        b.strangerColumn = tilesOf(map.strangerPos.x);
        b.strangerRow = tilesOf(map.strangerPos.y);
        b.itemColumn = tilesOf(map.itemPos.x);
        b.itemRow = tilesOf(map.itemPos.y);
        b.catColumn = tilesOf(map.catPos.x);
        b.catRow = tilesOf(map.catPos.y);
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                const Tile& t = map.at(c, r);
                // The loader keeps a 3 as a solid 1: the file said 3.
                b.codes[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                    t.solid && t.code == storedTileCode(3) ? 3 : t.code;
            }
    }
    return doc;
}

std::string LevelDocument::text() const {
    std::ostringstream out;
    for (const LevelBlock& b : rooms_) writeBlock(out, b);
    return out.str();
}

// False covers both a place outside the file and a value already there, so true means the document
// changed. The code itself is stored as given.
bool LevelDocument::setTile(int level, int column, int row, int code) {
    if (level < 1 || level > kLastLevel || column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows)
        return false;
    int& at = rooms_[static_cast<std::size_t>(level - 1)].codes[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (at == code) return false;
    at = code;
    return true;
}

bool LevelDocument::setHeader(int level, int field, int value) {
    if (level < 1 || level > kLastLevel || field < 0 || field >= kLevelHeaderValues) return false;
    // header() gives pointers to the block's fields in file order, so writing through one changes
    // the room itself; field must be in range before this.
    int& at = *rooms_[static_cast<std::size_t>(level - 1)].header()[static_cast<std::size_t>(field)];
    if (at == value) return false;
    at = value;
    return true;
}

// Reads the text with the same LevelFile as checkLevelText, so a problem's line and column find
// the token they were reported for.
std::optional<LevelDocument::Place> LevelDocument::placeIn(std::string_view text, int line, int column) {
    LevelFile file = LevelFile::fromText(std::string(text));
    LevelToken token;
    for (long index = 0; index < static_cast<long>(kLastLevel) * kLevelBlockValues && file.next(token); ++index) {
        if (token.line > line) break;
        // A token covers its own characters and no more: 12 at column 5 answers to columns 5 and
        // 6, not 7.
        if (token.line < line || column < token.column ||
            column >= token.column + static_cast<int>(token.text.size()))
            continue;
        Place p;
        // Token 260, counted from 0, is in level 2 at offset 11, which is tile 2: row 0, column 2.
        p.level = static_cast<int>(index / kLevelBlockValues) + 1;
        const int inBlock = static_cast<int>(index % kLevelBlockValues);
        if (inBlock < kLevelHeaderValues) {
            p.headerField = inBlock;
        } else {
            p.row = (inBlock - kLevelHeaderValues) / kGridColumns;
            p.column = (inBlock - kLevelHeaderValues) % kGridColumns;
        }
        return p;
    }
    return std::nullopt;
}

}  // namespace quill::levels
