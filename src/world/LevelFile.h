// LevelFile.h — the one reader of the level file: whitespace-separated tokens, each with
// its line and column, and the one rule for what a token means (a whole base-10 integer,
// an optional sign, within 32 bits). The game's loader (TileMap::loadLevel), the level
// tools (checker, soak) and the asset tests read the file through it, so they cannot
// disagree about a token; the asset generator writes the file with writeBlock, in the
// layout readBlock reads.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "world/TileMap.h"

namespace quill {

// The most a level file may hold: a thousand times the shipped file, whose five levels
// take under 4 KiB. A larger one is refused unread (at most this and one byte are read).
constexpr std::size_t kMaxLevelFileBytes = std::size_t{1} << 20;  // 1 MiB

// The whole text of the file at `path`, or nothing when it cannot be read: missing, not
// a regular file (a folder, a FIFO, a device), no permission, larger than
// kMaxLevelFileBytes, or a read that fails part way (an I/O error); `problem` then says
// which, in a few words (world/FileText.h). Never throws, never waits.
std::optional<std::string> readLevelText(const std::string& path, std::string& problem);
std::optional<std::string> readLevelText(const std::string& path);

// The value of one token, or nothing when it is not a whole 32-bit integer. A token
// counts as a whole, to its last byte: "12abc" and "12\0" followed by "7" are not numbers.
std::optional<std::int32_t> levelValue(std::string_view token);

struct LevelToken {
    std::string text;
    int line = 0, column = 0;  // where it begins, both from 1; a tab is one column
    std::optional<std::int32_t> value;
};

class LevelFile {
public:
    // Reads the file at `path` (readLevelText); one that cannot be read reads as empty
    // (see opened()).
    explicit LevelFile(const std::string& path);
    // Reads `text` as the file's contents.
    static LevelFile fromText(std::string text);

    bool opened() const { return opened_; }
    // The next token, or false at the end of the file.
    bool next(LevelToken& token);
    // Where the reading stands: after the last token, or at the end once next() is false.
    int line() const { return line_; }
    int column() const { return column_; }

private:
    LevelFile() = default;
    std::unique_ptr<std::istream> in_;
    bool opened_ = false;
    int line_ = 1, column_ = 1;
};

// All that a level file means to the game: the whole numbers its loader reads, in order,
// up to where the reading stops (the end, or the first token that is not a whole 32-bit
// integer). A file that cannot be read has none, as an empty one. The game reads its
// level file once, into these, and loads each level from them.
struct LevelNumbers {
    std::vector<std::int32_t> values;
    friend bool operator==(const LevelNumbers& a, const LevelNumbers& b) { return a.values == b.values; }
};

// The numbers of a level file's text, and of the file at `path` (readLevelText; none
// when it cannot be read).
LevelNumbers levelNumbers(std::string_view text);
LevelNumbers readLevelNumbers(const std::string& path);

// The numbers written as the game's own level file is: 13 lines a block (the header, then
// a line of 20 codes per row), single spaces between numbers; a short last block goes as
// far as it goes. The game loads it exactly as it loads the numbers.
std::string tidyLevelText(const LevelNumbers& file);

constexpr int kLevelHeaderValues = 9;
constexpr int kLevelBlockValues = kLevelHeaderValues + kTileCount;  // 249

// One level of the file: a header of nine numbers, then the 12 rows of 20 tile codes,
// row by row. The game reads block n for level n.
struct LevelBlock {
    int tileRow = 0, strangerType = 0, itemType = 0;
    int strangerColumn = 0, strangerRow = 0;  // places in tiles
    int itemColumn = 0, itemRow = 0;
    int catColumn = 0, catRow = 0;
    std::array<std::array<int, kGridColumns>, kGridRows> codes{};  // codes[row][column], as in the file

    // The header's fields in the order the file holds them.
    std::array<int*, kLevelHeaderValues> header() { return headerOf(*this); }
    std::array<const int*, kLevelHeaderValues> header() const { return headerOf(*this); }
    int code(int column, int row) const {
        return codes[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }

private:
    template <typename Block>
    static auto headerOf(Block& b) -> std::array<decltype(&b.tileRow), kLevelHeaderValues> {
        return {&b.tileRow,   &b.strangerType, &b.itemType,  &b.strangerColumn, &b.strangerRow,
                &b.itemColumn, &b.itemRow,     &b.catColumn, &b.catRow};
    }
};

// Reads the next whole block. False when the file ends inside it or a token of it is not
// a number; the file's line() and column() then say where the reading stopped.
bool readBlock(LevelFile& file, LevelBlock& block);

// Writes a block as the game's own level file holds it: 13 lines, the header on the
// first, then one line of 20 codes per row, single spaces between the numbers.
void writeBlock(std::ostream& out, const LevelBlock& block);

}  // namespace quill
