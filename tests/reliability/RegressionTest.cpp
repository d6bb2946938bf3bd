// RegressionTest.cpp — one test for every crash, hang, sanitizer report or broken rule
// that the fuzzers and the soak found, each with the smallest input that showed it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "levels/Solver.h"
#include "world/LevelFile.h"
#include "world/TileMap.h"

namespace {

// A level file written by the test into a temporary folder of its own (each test its
// own, so that the sanitized tree running the same tests at once cannot overwrite it).
class LevelFileOnDisk {
public:
    explicit LevelFileOnDisk(const std::string& bytes) : path_(dir_.write("level.txt", bytes)) {}
    const std::string& path() const { return path_; }

private:
    quill::testsupport::TempDir dir_;
    std::string path_;
};

// Found by fuzz_level_loader: a NUL byte inside a token ("2<NUL>x") was read as the
// number before it. A token that is not wholly a number fails the read, and every
// later read of the call fails too: the tiles from there on take the last good code.
TEST(LevelLoaderRegression, TokenWithNulInsideIsNotANumber) {
    std::string text = "0 0 0 1 1 2 2 3 3\n1 1 1 1 1 ";
    text += std::string("2\0x", 3);
    for (int i = 6; i < 240; ++i) text += " 0";
    const LevelFileOnDisk file(text);

    quill::TileMap map;
    map.loadLevel(1, quill::readLevelNumbers(file.path()));
    for (int c = 0; c < 5; ++c) EXPECT_EQ(map.at(c, 0).code, 1) << "column " << c;
    // From the bad token on, every tile takes code 1 (background, not solid).
    for (const auto& [c, r] : {std::pair{5, 0}, std::pair{6, 0}, std::pair{19, 11}}) {
        EXPECT_EQ(map.at(c, r).code, 1) << "tile " << c << ", " << r;
        EXPECT_FALSE(map.at(c, r).solid) << "tile " << c << ", " << r;
    }
}

// Found by running the sanitized solver on the level loader's fuzzed files: an action
// item placed 2147483647 tiles away left the closest distance to it at about 6.9e10 px,
// and the solver's message converted that float to int (undefined behaviour; on x86 it
// printed -2147483648). The message now holds the figure at 10^9 (today the reach
// analysis gives it, proving the item out of reach).
TEST(SolverRegression, ItemFarOutsideTheRoomIsReportedWithoutOverflow) {
    std::string text = "0 0 0  5 10  2147483647 10  8 10\n";
    for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 20; ++c) text += r == 11 ? "0 " : "1 ";
        text += "\n";
    }
    quill::levels::SolveOptions options;
    options.maxStates = 300;
    const quill::levels::SolveResult result = quill::levels::solveLevel(1, quill::levelNumbers(text), options);
    EXPECT_FALSE(result.solved);
    EXPECT_NE(result.reason.find("no nearer than 1000000000 px"), std::string::npos) << result.reason;
}

}  // namespace
