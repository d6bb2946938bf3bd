// LevelFileTest.cpp — a level's block as the tools read and write it: writing gives the
// game's 13-line layout, reading gives back every value in its field, and a block cut
// short or holding a token that is not a number is refused where the reading stopped.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "world/LevelFile.h"

namespace quill {
namespace {

// A block in which every value is different, so that a field read into the wrong place shows.
LevelBlock numberedBlock() {
    LevelBlock block;
    int next = 100;
    for (int* value : block.header()) *value = next++;
    for (auto& row : block.codes)
        for (int& code : row) code = next++;
    return block;
}

std::string text(const LevelBlock& block) {
    std::ostringstream out;
    writeBlock(out, block);
    return out.str();
}

TEST(LevelBlock, WritesTheHeaderLineThenTwelveRowsAndReadsBackTheSame) {
    LevelBlock block = numberedBlock();
    block.strangerColumn = -7;  // signs are written as they are
    const std::string written = text(block);

    std::istringstream lines(written);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "100 101 102 -7 104 105 106 107 108");
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(0, 12), "109 110 111 ");
    int rows = 1;
    while (std::getline(lines, line)) ++rows;
    EXPECT_EQ(rows, kGridRows);
    EXPECT_EQ(written.back(), '\n');

    // Two blocks one after the other: each read gets its own, then the end.
    LevelBlock second = numberedBlock();
    second.codes[kGridRows - 1][kGridColumns - 1] = 0;
    LevelFile file = LevelFile::fromText(written + text(second));
    LevelBlock read;
    ASSERT_TRUE(readBlock(file, read));
    EXPECT_EQ(text(read), written);
    EXPECT_EQ(read.strangerColumn, -7);
    EXPECT_EQ(read.code(0, 1), 109 + kGridColumns);
    ASSERT_TRUE(readBlock(file, read));
    EXPECT_EQ(read.code(kGridColumns - 1, kGridRows - 1), 0);
    EXPECT_FALSE(readBlock(file, read));
}

TEST(LevelBlock, RefusesABrokenBlockWhereTheReadingStopped) {
    const std::string whole = text(numberedBlock());
    struct Case {
        const char* what;
        std::string text;
        int line, column;  // where the reading stands afterwards
    };
    std::string notANumber = whole;
    notANumber.replace(whole.find("102"), 3, "1x2");
    std::string nulInside = whole;
    nulInside.replace(whole.find("110"), 3, std::string("11\0", 3));
    const Case cases[] = {
        {"empty", "", 1, 1},
        {"cut short in the fifth row", whole.substr(0, whole.find("200") + 3), 6, 48},
        {"a letter in the header", notANumber, 1, 12},
        {"a NUL byte inside a tile code", nulInside, 2, 8},
        {"a value beyond 32 bits", "4 0 0 1 1 2 2 3 3 2147483648", 1, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFile file = LevelFile::fromText(c.text);
        LevelBlock block;
        EXPECT_FALSE(readBlock(file, block));
        EXPECT_EQ(file.line(), c.line);
        EXPECT_EQ(file.column(), c.column);
    }
}

}  // namespace
}  // namespace quill
