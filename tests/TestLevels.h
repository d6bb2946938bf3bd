// TestLevels.h — tiny level files for tests: build level blocks in code, write them
// (tidy, on one line, one integer per line, or as raw text) into a private temporary
// folder, and load them into a TileMap. Header-only; any test may include it.
//
//   quill::testlevels::LevelBlock block;            // all background (code 1)
//   block.floorRow(11).set(5, 10, 2);               // a floor and one solid tile
//   quill::TileMap map = quill::testlevels::mapOf(block);
#pragma once

#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "world/TileMap.h"

namespace quill::testlevels {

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
    std::array<std::array<int, kColumns>, kRows> codes{};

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
    LevelBlock& fillRow(int row, int code, int fromColumn = 0, int toColumn = kColumns - 1) {
        for (int c = fromColumn; c <= toColumn; ++c) set(c, row, code);
        return *this;
    }
    LevelBlock& fillColumn(int column, int code, int fromRow = 0, int toRow = kRows - 1) {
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
                case Layout::Tidy: {
                    const bool lineEnd = i + 1 == kHeaderCount ||
                                         (i >= kHeaderCount && (i + 1 - kHeaderCount) % kColumns == 0);
                    out << (lineEnd ? "\n" : " ");
                    break;
                }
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
constexpr int tileToken(int column, int row) { return kHeaderCount + row * kColumns + column; }

// A private folder under the system's temporary folder, removed with everything in it
// when the object goes. Names are unique per process and per object, so tests may run
// in parallel.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("quill-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes `text` as the file `name` in the folder and returns its full path.
    std::string write(const std::string& name, const std::string& text) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out << text;
        return file.string();
    }
    // A path in the folder where no file exists.
    std::string missing(const std::string& name = "no-such-level.txt") const {
        return (path_ / name).string();
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes the blocks as one level file and loads level n of it into `map`.
inline void load(TileMap& map, const std::vector<LevelBlock>& blocks, int n = 1,
                 Layout layout = Layout::Tidy) {
    TempDir dir;
    map.loadLevel(n, dir.write("level.txt", format(blocks, layout)));
}

// A fresh TileMap holding the one block as level 1.
inline TileMap mapOf(const LevelBlock& block) {
    TileMap map;
    load(map, {block});
    return map;
}

}  // namespace quill::testlevels
