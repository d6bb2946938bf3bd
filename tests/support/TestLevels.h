// TestLevels.h — the one builder of level files for tests: build level blocks in code
// (cell by cell or drawn as rows of characters), write them (tidy, on one line, one
// integer per line, or as raw text, or as tokens a test may break and find again by line
// and column) into a private temporary folder, and load them into a TileMap as the game
// does: the file's numbers read whole, then the level from them.
//
//   quill::testlevels::LevelBlock block;            // all background (code 1)
//   block.floorRow(11).set(5, 10, 2);               // a floor and one solid tile
//   quill::TileMap map = quill::testlevels::mapOf(block);
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "world/LevelFile.h"
#include "world/TileMap.h"

namespace quill::testlevels {

using testsupport::TempDir;

// Header positions, in file order.
enum HeaderIndex {
    kTileRow = 0,
    kStrangerType,
    kItemType,
    kStrangerColumn,
    kStrangerRow,
    kItemColumn,
    kItemRow,
    kCatColumn,
    kCatRow,
    kHeaderCount
};

constexpr int kBlockIntegers = kHeaderCount + kTileCount;  // 249

// One level block as the file writes it: nine header integers, then the tile codes
// row by row (codes[r][c]).
struct LevelBlock {
    std::array<int, kHeaderCount> header{};
    std::array<std::array<int, kGridColumns>, kGridRows> codes{};

    // Every tile background (code 1), header all 0.
    explicit LevelBlock(int fill = 1) {
        for (auto& row : codes) row.fill(fill);
    }

    LevelBlock& set(int column, int row, int code) {
        codes[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = code;
        return *this;
    }
    int code(int column, int row) const {
        return codes[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    LevelBlock& fillRow(int row, int code, int fromColumn = 0, int toColumn = kGridColumns - 1) {
        for (int c = fromColumn; c <= toColumn; ++c) set(c, row, code);
        return *this;
    }
    LevelBlock& fillColumn(int column, int code, int fromRow = 0, int toRow = kGridRows - 1) {
        for (int r = fromRow; r <= toRow; ++r) set(column, r, code);
        return *this;
    }
    // A solid floor (code 0) along a whole row.
    LevelBlock& floorRow(int row) { return fillRow(row, 0); }
    LevelBlock& setHeader(std::array<int, kHeaderCount> values) {
        header = values;
        return *this;
    }

    // The 249 integers in file order.
    std::vector<int> integers() const {
        std::vector<int> all(header.begin(), header.end());
        for (const auto& row : codes) all.insert(all.end(), row.begin(), row.end());
        return all;
    }
};

// A room of background tiles with a solid floor (code 0) in row 11 and the given header
// (types, then tile columns and rows of the stranger, the item and the cat).
inline LevelBlock room(int strangerType, int itemType, int strangerColumn, int strangerRow,
                       int itemColumn, int itemRow, int catColumn, int catRow) {
    LevelBlock block;
    block.floorRow(11);
    block.setHeader({0, strangerType, itemType, strangerColumn, strangerRow, itemColumn, itemRow,
                     catColumn, catRow});
    return block;
}

// The level tools' plain room: open, a floor along row 11, the stranger at column 14,
// the item at 4 and the cat at 9, all standing on it.
inline LevelBlock openRoom() { return room(0, 0, 14, 10, 4, 10, 9, 10); }

// A block drawn as 12 strings of 20 characters: '#' code 0 (solid), '.' code 1
// (background), 'W' code 2 (solid), 'H' code 3 (solid, looks like background).
inline LevelBlock drawn(const std::vector<std::string>& rows, std::array<int, kHeaderCount> header) {
    LevelBlock block;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            block.set(static_cast<int>(c), static_cast<int>(r), ch == '#' ? 0 : ch == 'W' ? 2 : ch == 'H' ? 3 : 1);
        }
    return block.setHeader(header);
}

// Five copies of `plain`, with `special` as level `at`.
inline std::vector<LevelBlock> fiveLevels(const LevelBlock& plain, int at, const LevelBlock& special) {
    std::vector<LevelBlock> blocks(5, plain);
    blocks[static_cast<std::size_t>(at - 1)] = special;
    return blocks;
}

// Whether the integer at `index` (0..248) of a block ends its line in the tidy layout:
// the header's last, and every row's last tile.
constexpr bool endsTidyLine(int index) {
    return index + 1 == kHeaderCount || (index >= kHeaderCount && (index + 1 - kHeaderCount) % kGridColumns == 0);
}

enum class Layout {
    Tidy,        // the header on one line, then 12 lines of 20 codes
    OneLine,     // every integer of every block on one line
    OnePerLine,  // one integer per line
    Ragged,      // tabs, several spaces, blank lines and CRLF line ends mixed
};

inline std::string format(const std::vector<LevelBlock>& blocks, Layout layout = Layout::Tidy) {
    std::ostringstream out;
    for (const LevelBlock& block : blocks) {
        const std::vector<int> all = block.integers();
        for (std::size_t i = 0; i < all.size(); ++i) {
            out << all[i];
            switch (layout) {
                case Layout::Tidy: out << (endsTidyLine(static_cast<int>(i)) ? "\n" : " "); break;
                case Layout::OneLine: out << ' '; break;
                case Layout::OnePerLine: out << '\n'; break;
                case Layout::Ragged: {
                    static const char* const separators[] = {"\t", "   ", "\r\n", "\n\n", " \t ", "\r\n\r\n"};
                    out << separators[i % 6];
                    break;
                }
            }
        }
    }
    return out.str();
}

// The blocks as text tokens in file order, for tests that put a bad token somewhere
// (token index i of block b is b * 249 + i), and the tokens joined one line.
inline std::vector<std::string> tokens(const std::vector<LevelBlock>& blocks) {
    std::vector<std::string> all;
    for (const LevelBlock& block : blocks)
        for (int value : block.integers()) all.push_back(std::to_string(value));
    return all;
}
inline std::string join(const std::vector<std::string>& tokens) {
    std::string text;
    for (const std::string& token : tokens) text += token + " ";
    return text + "\n";
}
// Index of tile (c, r)'s code among a block's 249 integers.
constexpr int tileToken(int column, int row) { return kHeaderCount + row * kGridColumns + column; }

// Where a token stands in a file: line and column, both from 1.
struct TokenPlace {
    int line = 0, column = 0;
};

// The blocks as lines of text tokens laid out as Layout::Tidy writes them (13 lines a
// block), for tests that break a token (any text, a NUL byte included), cut lines off or
// add some, and expect a report at a token's line and column.
class LevelText {
public:
    std::vector<std::vector<std::string>> lines;

    explicit LevelText(const std::vector<LevelBlock>& blocks) {
        for (const LevelBlock& block : blocks) {
            const std::vector<int> all = block.integers();
            lines.emplace_back();
            for (int i = 0; i < kBlockIntegers; ++i) {
                lines.back().push_back(std::to_string(all[static_cast<std::size_t>(i)]));
                if (endsTidyLine(i) && i + 1 < kBlockIntegers) lines.emplace_back();
            }
        }
    }

    // Token k (0..248) of block b (1..5).
    std::string& token(int block, int k) {
        const auto [line, index] = where(block, k);
        return lines[line][index];
    }
    TokenPlace place(int block, int k) const {
        const auto [line, index] = where(block, k);
        int column = 1;
        for (std::size_t i = 0; i < index; ++i) column += static_cast<int>(lines[line][i].size()) + 1;
        return {static_cast<int>(line) + 1, column};
    }
    std::string str() const {
        std::string text;
        for (const auto& line : lines) {
            for (std::size_t i = 0; i < line.size(); ++i) text += (i ? " " : "") + line[i];
            text += '\n';
        }
        return text;
    }

private:
    static constexpr int kLinesPerBlock = 1 + kGridRows;
    // The line and the place on it of token k of block b, both from 0.
    static std::pair<std::size_t, std::size_t> where(int block, int k) {
        const bool header = k < kHeaderCount;
        const int line = (block - 1) * kLinesPerBlock + (header ? 0 : 1 + (k - kHeaderCount) / kGridColumns);
        const int index = header ? k : (k - kHeaderCount) % kGridColumns;
        return {static_cast<std::size_t>(line), static_cast<std::size_t>(index)};
    }
};

// Loads level n of the level file at `path` into `map`, as the game does: the file's
// numbers read whole (a file that cannot be read has none), then level n from them.
inline void loadFile(TileMap& map, int n, const std::string& path) {
    map.loadLevel(n, readLevelNumbers(path));
}

// Writes the blocks as one level file and loads level n of it into `map`.
inline void load(TileMap& map, const std::vector<LevelBlock>& blocks, int n = 1,
                 Layout layout = Layout::Tidy) {
    TempDir dir;
    loadFile(map, n, dir.write("level.txt", format(blocks, layout)));
}

// A fresh TileMap holding the one block as level 1.
inline TileMap mapOf(const LevelBlock& block) {
    TileMap map;
    load(map, {block});
    return map;
}

}  // namespace quill::testlevels
