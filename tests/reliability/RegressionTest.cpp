// RegressionTest.cpp — one test for every crash, hang, sanitizer report or broken rule
// that the fuzzers and the soak found, each with the smallest input that showed it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "world/TileMap.h"

namespace {

// A level file written by the test into the temporary folder, removed afterwards.
class LevelFile {
public:
    explicit LevelFile(const std::string& bytes)
        : path_(testing::TempDir() + "quill-regression-level.txt") {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~LevelFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Found by fuzz_level_loader: a NUL byte inside a token ("2<NUL>x") was read as the
// number before it. A token that is not wholly a number fails the read, and every
// later read of the call fails too: the tiles from there on take the last good code.
TEST(LevelLoaderRegression, TokenWithNulInsideIsNotANumber) {
    std::string text = "0 0 0 1 1 2 2 3 3\n1 1 1 1 1 ";
    text += std::string("2\0x", 3);
    for (int i = 6; i < 240; ++i) text += " 0";
    const LevelFile file(text);

    quill::TileMap map;
    map.loadLevel(1, file.path());
    for (int c = 0; c < 5; ++c) EXPECT_EQ(map.at(c, 0).code, 1) << "column " << c;
    // From the bad token on, every tile takes code 1 (background, not solid).
    for (const auto& [c, r] : {std::pair{5, 0}, std::pair{6, 0}, std::pair{19, 11}}) {
        EXPECT_EQ(map.at(c, r).code, 1) << "tile " << c << ", " << r;
        EXPECT_FALSE(map.at(c, r).solid) << "tile " << c << ", " << r;
    }
}

}  // namespace
