// LevelFiles.h — small level files written by the level tools' tests: rooms drawn as
// 12 strings of 20 characters, five blocks to a file, each token's line and column kept.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quill::testing {

// '#' code 0 (solid), '.' code 1 (background), 'W' code 2 (solid), 'H' code 3 (solid,
// looks like background).
struct Room {
    std::vector<std::string> rows;  // 12 rows of 20
    int header[9] = {0, 0, 0, 14, 10, 4, 10, 9, 10};
};

struct TokenPlace {
    int line = 0, column = 0;
};

// A level file as lines of tokens, one block after another: the header on one line,
// then the 12 tile rows.
struct LevelText {
    std::vector<std::vector<std::string>> lines;

    void add(const Room& room) {
        std::vector<std::string> header;
        for (int v : room.header) header.push_back(std::to_string(v));
        lines.push_back(header);
        for (const std::string& row : room.rows) {
            std::vector<std::string> tiles;
            for (char ch : row)
                tiles.push_back(ch == '#' ? "0" : ch == 'W' ? "2" : ch == 'H' ? "3" : "1");
            lines.push_back(tiles);
        }
    }
    // Token k (0..248) of block b (1..5): its line and column in the text.
    std::string& token(int block, int k) {
        const int line = (block - 1) * 13 + (k < 9 ? 0 : 1 + (k - 9) / 20);
        const int index = k < 9 ? k : (k - 9) % 20;
        return lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(index)];
    }
    TokenPlace place(int block, int k) const {
        const int line = (block - 1) * 13 + (k < 9 ? 0 : 1 + (k - 9) / 20);
        const int index = k < 9 ? k : (k - 9) % 20;
        int column = 1;
        for (int i = 0; i < index; ++i)
            column += static_cast<int>(lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(i)].size()) + 1;
        return {line + 1, column};
    }
    std::string str() const {
        std::string s;
        for (const auto& line : lines) {
            for (std::size_t i = 0; i < line.size(); ++i) s += (i ? " " : "") + line[i];
            s += '\n';
        }
        return s;
    }
};

// A plain room: open, with a floor along row 11.
inline Room openRoom() {
    Room room;
    room.rows.assign(11, std::string(20, '.'));
    room.rows.push_back(std::string(20, '#'));
    return room;
}

inline std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// Five copies of `room`, with `special` as level `at`.
inline std::string writeLevels(const std::string& name, const Room& room, int at, const Room& special) {
    LevelText text;
    for (int level = 1; level <= 5; ++level) text.add(level == at ? special : room);
    return writeFile(name, text.str());
}

}  // namespace quill::testing
