// LevelLoaderTest.cpp — reading the level file: tile codes, headers, choosing block n,
// any whitespace layout, and what a short, broken or missing file leaves in the map. Each
// file is loaded as the game loads it: its numbers read whole, then the level from them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "TestLevels.h"
#include "world/TileMap.h"

namespace quill {
namespace {

using testlevels::LevelBlock;
using testlevels::Layout;
using testlevels::loadFile;
using testlevels::TempDir;

// What a code read makes of a tile: 0, 2 and 3 are solid, a 3 is stored as 1, and the
// cell is column (stored code + 1) of sheet row tileRow.
struct TileLook {
    bool solid;
    int code;
};
TileLook lookOf(int codeRead) {
    switch (codeRead) {
        case 0: return {true, 0};
        case 2: return {true, 2};
        case 3: return {true, 1};
        default: return {false, codeRead};
    }
}

// The working tile code a read leaves behind: a 3 becomes 1.
int workingAfter(int codeRead) { return codeRead == 3 ? 1 : codeRead; }

void expectTile(const TileMap& map, int c, int r, int codeRead, int tileRow,
                const std::string& where) {
    const TileLook look = lookOf(codeRead);
    const Tile& tile = map.at(c, r);
    EXPECT_EQ(tile.solid, look.solid) << where << " tile (" << c << ", " << r << ")";
    EXPECT_EQ(tile.code, look.code) << where << " tile (" << c << ", " << r << ")";
    EXPECT_EQ(map.cellOf(c, r), (CellRect{32 * (look.code + 1), 32 * tileRow, 32, 32}))
        << where << " tile (" << c << ", " << r << ")";
}

void expectHeader(const TileMap& map, const std::array<int, testlevels::kHeaderCount>& h,
                  const std::string& where) {
    EXPECT_EQ(map.tileRow, h[0]) << where;
    EXPECT_EQ(map.strangerType, h[1]) << where;
    EXPECT_EQ(map.itemType, h[2]) << where;
    EXPECT_EQ(map.strangerPos.x, 32.0f * static_cast<float>(h[3])) << where;
    EXPECT_EQ(map.strangerPos.y, 32.0f * static_cast<float>(h[4])) << where;
    EXPECT_EQ(map.itemPos.x, 32.0f * static_cast<float>(h[5])) << where;
    EXPECT_EQ(map.itemPos.y, 32.0f * static_cast<float>(h[6])) << where;
    EXPECT_EQ(map.catPos.x, 32.0f * static_cast<float>(h[7])) << where;
    EXPECT_EQ(map.catPos.y, 32.0f * static_cast<float>(h[8])) << where;
}

// The map holds exactly this block.
void expectHolds(const TileMap& map, const LevelBlock& block, const std::string& where) {
    expectHeader(map, block.header, where);
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c)
            expectTile(map, c, r, block.code(c, r), block.header[0], where);
}

// Every tile shows the same code read.
void expectAllTiles(const TileMap& map, int codeRead, int tileRow, const std::string& where) {
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) expectTile(map, c, r, codeRead, tileRow, where);
}

void expectSameMap(const TileMap& a, const TileMap& b, const std::string& where) {
    EXPECT_EQ(a.tileRow, b.tileRow) << where;
    EXPECT_EQ(a.strangerType, b.strangerType) << where;
    EXPECT_EQ(a.itemType, b.itemType) << where;
    EXPECT_EQ(a.strangerPos.x, b.strangerPos.x) << where;
    EXPECT_EQ(a.strangerPos.y, b.strangerPos.y) << where;
    EXPECT_EQ(a.itemPos.x, b.itemPos.x) << where;
    EXPECT_EQ(a.itemPos.y, b.itemPos.y) << where;
    EXPECT_EQ(a.catPos.x, b.catPos.x) << where;
    EXPECT_EQ(a.catPos.y, b.catPos.y) << where;
    for (int i = 0; i < kTileCount; ++i) {
        const Tile &p = a.tiles[static_cast<std::size_t>(i)], &q = b.tiles[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.solid, q.solid) << where << " element " << i;
        EXPECT_EQ(p.code, q.code) << where << " element " << i;
    }
}

// Five different blocks: each its own header and its own spread of codes.
std::vector<LevelBlock> fiveBlocks() {
    const int codes[] = {0, 1, 2, 3, 5, 7, 1, 1};
    std::vector<LevelBlock> blocks;
    for (int b = 1; b <= 5; ++b) {
        LevelBlock block;
        block.setHeader({b, b + 1, b + 2, 10 + b, 9 - b, 2 * b, 3, 19 - b, 11 - b});
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) block.set(c, r, codes[(c * 7 + r * 3 + b * 5) % 8]);
        blocks.push_back(block);
    }
    return blocks;
}

// A map that holds something already (header values all non-zero).
TileMap loadedMap() {
    TileMap map;
    LevelBlock block{2};
    block.setHeader({4, 2, 3, 5, 6, 7, 8, 9, 10});
    testlevels::load(map, {block});
    return map;
}

TEST(LevelLoader, TileCodesGiveSolidFlagStoredCodeAndCell) {
    struct Case {
        int codeRead;
        bool solid;
        int stored;
        int cellLeft;
    };
    const Case cases[] = {
        {0, true, 0, 32}, {1, false, 1, 64}, {2, true, 2, 96},  {3, true, 1, 64},
        {7, false, 7, 256}, {4, false, 4, 160}, {-1, false, -1, 0}, {18, false, 18, 608},
    };
    for (const Case& k : cases) {
        LevelBlock block;
        block.header[testlevels::kTileRow] = 2;
        block.set(6, 4, k.codeRead);
        const TileMap map = testlevels::mapOf(block);
        const Tile& tile = map.at(6, 4);
        EXPECT_EQ(tile.solid, k.solid) << "code " << k.codeRead;
        EXPECT_EQ(tile.code, k.stored) << "code " << k.codeRead;
        EXPECT_EQ(map.cellOf(6, 4), (CellRect{k.cellLeft, 64, 32, 32})) << "code " << k.codeRead;
        EXPECT_FALSE(map.at(7, 4).solid);
    }
}

TEST(LevelLoader, ReadsTheWorkedExampleBlock) {
    const std::string text =
        "2 1 0 14 10 4 10 9 10\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2\n"
        "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 3 1 1 2\n"
        "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    TempDir dir;
    TileMap map;
    loadFile(map, 1, dir.write("example.txt", text));
    EXPECT_EQ(map.tileRow, 2);
    EXPECT_EQ(map.strangerType, 1);
    EXPECT_EQ(map.itemType, 0);
    EXPECT_EQ(map.strangerPos.x, 448.0f);
    EXPECT_EQ(map.strangerPos.y, 320.0f);
    EXPECT_EQ(map.itemPos.x, 128.0f);
    EXPECT_EQ(map.itemPos.y, 320.0f);
    EXPECT_EQ(map.catPos.x, 288.0f);
    EXPECT_EQ(map.catPos.y, 320.0f);
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            const Tile& tile = map.at(c, r);
            CellRect cell{64, 64, 32, 32};
            bool solid = false;
            if (r == 11) {
                cell.left = 32;
                solid = true;
            } else if (c == 0 || c == 19) {
                cell.left = 96;
                solid = true;
            } else if (c == 16 && r == 10) {
                solid = true;
            }
            EXPECT_EQ(tile.solid, solid) << c << ", " << r;
            EXPECT_EQ(map.cellOf(c, r), cell) << c << ", " << r;
        }
    }
    EXPECT_EQ(map.at(16, 10).code, 1);
}

TEST(LevelLoader, LevelNIsExactlyBlockN) {
    const std::vector<LevelBlock> blocks = fiveBlocks();
    TempDir dir;
    const std::string path = dir.write("five.txt", testlevels::format(blocks));
    // From a fresh map, and over every other level: nothing of another block remains.
    const int orders[][6] = {{3}, {5, 3}, {1, 3}, {3, 1, 4, 2, 5, 3}};
    for (const auto& order : orders) {
        TileMap map;
        std::string where = "loaded";
        for (int n : order) {
            if (n == 0) break;
            loadFile(map, n, path);
            where += " " + std::to_string(n);
            expectHolds(map, blocks[static_cast<std::size_t>(n - 1)], where);
        }
    }
}

TEST(LevelLoader, LineLayoutDoesNotMatter) {
    const std::vector<LevelBlock> blocks = fiveBlocks();
    TempDir dir;
    const std::string tidy = dir.write("tidy.txt", testlevels::format(blocks, Layout::Tidy));
    const struct {
        const char* name;
        Layout layout;
    } layouts[] = {{"one line", Layout::OneLine},
                   {"one integer per line", Layout::OnePerLine},
                   {"tabs, blank lines, CRLF", Layout::Ragged}};
    for (const auto& layout : layouts) {
        const std::string path =
            dir.write(std::string(layout.name) + ".txt", testlevels::format(blocks, layout.layout));
        for (int n = 1; n <= 5; ++n) {
            TileMap expected, actual;
            loadFile(expected, n, tidy);
            loadFile(actual, n, path);
            expectHolds(expected, blocks[static_cast<std::size_t>(n - 1)], "tidy");
            expectSameMap(actual, expected, std::string(layout.name) + ", level " + std::to_string(n));
        }
    }
}

TEST(LevelLoader, HeaderPositionsAreTilesTimes32) {
    struct Case {
        int tiles;
        float pixels;
    };
    const Case cases[] = {{15, 480.0f}, {0, 0.0f}, {1, 32.0f}, {19, 608.0f}, {11, 352.0f},
                          {-1, -32.0f}, {-3, -96.0f}, {1000, 32000.0f},
                          {INT_MAX, static_cast<float>(68719476704.0)},
                          {INT_MIN, -68719476736.0f}};
    for (const Case& k : cases) {
        LevelBlock block;
        block.setHeader({0, 0, 0, k.tiles, 1, 2, k.tiles, k.tiles, 3});
        const TileMap map = testlevels::mapOf(block);
        EXPECT_EQ(map.strangerPos.x, k.pixels) << k.tiles;
        EXPECT_EQ(map.strangerPos.y, 32.0f);
        EXPECT_EQ(map.itemPos.x, 64.0f);
        EXPECT_EQ(map.itemPos.y, k.pixels) << k.tiles;
        EXPECT_EQ(map.catPos.x, k.pixels) << k.tiles;
        EXPECT_EQ(map.catPos.y, 96.0f);
    }
}

TEST(LevelLoader, LevelZeroOrBelowChangesNothing) {
    const std::vector<LevelBlock> blocks = fiveBlocks();
    TempDir dir;
    const std::string path = dir.write("five.txt", testlevels::format(blocks));
    TileMap before;
    loadFile(before, 2, path);
    const std::string paths[] = {path, dir.missing(), dir.write("empty.txt", "")};
    for (const std::string& p : paths) {
        for (int n : {0, -1, -5, INT_MIN}) {
            TileMap map = before;
            loadFile(map, n, p);
            expectSameMap(map, before, "n = " + std::to_string(n) + " from " + p);
        }
    }
}

TEST(LevelLoader, PastTheLastBlockEveryTileTakesTheLastCodeRead) {
    struct Case {
        int lastCode;  // level 4's tile in row 11, column 19
    };
    const Case cases[] = {{3}, {2}, {0}, {1}, {7}};
    for (const Case& k : cases) {
        std::vector<LevelBlock> blocks = fiveBlocks();
        blocks.pop_back();
        blocks[3].set(19, 11, k.lastCode);
        TempDir dir;
        const std::string path = dir.write("four.txt", testlevels::format(blocks));
        // Level 2,000,000,000 is read as fast as level 6: the reading stops once nothing
        // is left (reading every block would take minutes and time the test out).
        for (int n : {5, 6, 9, 2000000000, INT32_MAX}) {
            TileMap map;
            loadFile(map, n, path);
            const std::string where = "last code " + std::to_string(k.lastCode) + ", level " +
                                      std::to_string(n);
            expectHeader(map, blocks[3].header, where);
            expectAllTiles(map, workingAfter(k.lastCode), blocks[3].header[0], where);
        }
        // Level 4 itself is still whole.
        TileMap map;
        loadFile(map, 4, path);
        expectHolds(map, blocks[3], "level 4");
    }
}

// A bad token among block 2's tile codes, at tile (7, 4), after a tile (6, 4) of the
// given code: from there on every read of the call fails.
TEST(LevelLoader, BadTokenInBlockTwoFailsEveryLaterRead) {
    struct Case {
        std::string token;
        int codeBefore;
    };
    const Case cases[] = {
        {std::string("12\0abc", 6), 0},  // a NUL byte inside the token
        {std::string("7\0", 2), 2},
        {"x", 3},          {"x", 2},           {"x", 7},    {"12abc", 0},  {"12abc", 3},
        {"1.5", 2},        {"0x10", 0},        {"--5", 2},  {"5-", 0},     {"+-1", 2},
        {"2147483648", 3}, {"-2147483649", 2}, {"99999999999999999999", 0},
    };
    for (const Case& k : cases) {
        std::vector<LevelBlock> blocks = fiveBlocks();
        blocks.resize(3);
        blocks[1].set(6, 4, k.codeBefore);
        std::vector<std::string> tokens = testlevels::tokens(blocks);
        tokens[static_cast<std::size_t>(testlevels::kBlockIntegers + testlevels::tileToken(7, 4))] =
            k.token;
        TempDir dir;
        const std::string path = dir.write("bad.txt", testlevels::join(tokens));
        const std::string where = "token \"" + k.token + "\" after " +
                                  std::to_string(k.codeBefore);

        TileMap two;
        loadFile(two, 2, path);
        expectHeader(two, blocks[1].header, where);
        const int tileRow = blocks[1].header[0];
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                const bool beforeBad = r < 4 || (r == 4 && c < 7);
                expectTile(two, c, r, beforeBad ? blocks[1].code(c, r) : workingAfter(k.codeBefore), tileRow,
                           where + ", level 2");
            }

        // Asking for level 3 reads block 3 over it, but every read of it fails.
        TileMap three;
        loadFile(three, 3, path);
        expectHeader(three, blocks[1].header, where + ", level 3");
        expectAllTiles(three, workingAfter(k.codeBefore), tileRow, where + ", level 3");
    }
}

// Tokens that read as whole 32-bit integers, put at tile (7, 4) of block 1; the tile
// after it is still read.
TEST(LevelLoader, SignedTokensWithinThirtyTwoBitsRead) {
    struct Case {
        const char* token;
        int value;
    };
    const Case cases[] = {{"+5", 5},   {"-0", 0},    {"+0", 0},   {"007", 7},
                          {"-12", -12}, {"2147483647", INT_MAX}, {"-2147483647", -INT_MAX},
                          {"-2147483648", INT_MIN}};
    for (const Case& k : cases) {
        LevelBlock block;
        block.set(8, 4, 2);
        std::vector<std::string> tokens = testlevels::tokens({block});
        tokens[static_cast<std::size_t>(testlevels::tileToken(7, 4))] = k.token;
        tokens[testlevels::kItemType] = k.token;
        TempDir dir;
        TileMap map;
        loadFile(map, 1, dir.write("signed.txt", testlevels::join(tokens)));
        EXPECT_EQ(map.at(7, 4).code, k.value) << k.token;
        EXPECT_EQ(map.itemType, k.value) << k.token;
        EXPECT_TRUE(map.at(8, 4).solid) << k.token;
        EXPECT_EQ(map.at(8, 4).code, 2) << k.token;
    }
}

// A bad header value keeps what the map held; the positions take the working values.
TEST(LevelLoader, BadHeaderTokenKeepsThePreviousValues) {
    const char* badTokens[] = {"2147483648", "-2147483649", "abc", "3x"};
    for (const char* bad : badTokens) {
        std::vector<LevelBlock> blocks = fiveBlocks();
        blocks.resize(2);
        std::vector<std::string> tokens = testlevels::tokens(blocks);
        // Block 2's strangerType is bad: tileRow is read, everything after fails.
        tokens[testlevels::kBlockIntegers + testlevels::kStrangerType] = bad;
        TempDir dir;
        TileMap map;
        loadFile(map, 2, dir.write("header.txt", testlevels::join(tokens)));
        auto expected = blocks[0].header;
        expected[testlevels::kTileRow] = blocks[1].header[testlevels::kTileRow];
        expectHeader(map, expected, bad);
        expectAllTiles(map, workingAfter(blocks[0].code(19, 11)), expected[0], bad);
    }
}

// The loader's own choice when the working values are never read in a call (a missing
// file, one that cannot be read, or one that ends inside block 1): header positions 0,
// tile code 1.
TEST(LevelLoader, MissingOrEmptyFileGivesAnOpenRoomAtTheOrigin) {
    TempDir dir;
    // A folder opens as a file would, and its first read fails ("Is a directory"); a read
    // of /proc/self/mem at its start fails with an I/O error. Either reads as nothing.
    const std::string paths[] = {dir.missing(), dir.write("empty.txt", ""),
                                 dir.write("blank.txt", " \n\t\n"),
                                 dir.write("letter.txt", "q 1 2 3"), dir.path().string(),
                                 "/proc/self/mem"};
    for (const std::string& path : paths) {
        TileMap fresh;
        loadFile(fresh, 1, path);
        expectHeader(fresh, {0, 0, 0, 0, 0, 0, 0, 0, 0}, path + " on a new map");
        expectAllTiles(fresh, 1, 0, path + " on a new map");

        TileMap loaded = loadedMap();
        loadFile(loaded, 3, path);
        // tileRow 4, strangerType 2, itemType 3 stay; positions go to the working 0.
        expectHeader(loaded, {4, 2, 3, 0, 0, 0, 0, 0, 0}, path + " over a level");
        expectAllTiles(loaded, 1, 4, path + " over a level");
    }
}

TEST(LevelLoader, FileEndingInsideBlockOne) {
    LevelBlock block;
    block.setHeader({3, 1, 2, 4, 5, 6, 7, 8, 9});
    for (int c = 0; c < kGridColumns; ++c) block.set(c, 0, c % 2 == 0 ? 0 : 7);
    block.set(4, 1, 3);
    const std::vector<std::string> all = testlevels::tokens({block});
    struct Case {
        int integers;  // how many of the block's integers the file holds
    };
    const Case cases[] = {{2}, {4}, {9}, {10}, {29}, {33}, {34}, {248}};
    for (const Case& k : cases) {
        const std::vector<std::string> cut(all.begin(), all.begin() + k.integers);
        TempDir dir;
        TileMap map = loadedMap();
        loadFile(map, 1, dir.write("short.txt", testlevels::join(cut)));
        const std::string where = std::to_string(k.integers) + " integers";
        std::array<int, testlevels::kHeaderCount> header{4, 2, 3, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < std::min(k.integers, int{testlevels::kHeaderCount}); ++i)
            header[static_cast<std::size_t>(i)] = block.header[static_cast<std::size_t>(i)];
        expectHeader(map, header, where);
        int working = 1;
        for (int i = 0; i < kTileCount; ++i) {
            const int r = i / kGridColumns, c = i % kGridColumns;
            if (testlevels::kHeaderCount + i < k.integers) {
                expectTile(map, c, r, block.code(c, r), header[0], where);
                working = workingAfter(block.code(c, r));
            } else {
                expectTile(map, c, r, working, header[0], where);
            }
        }
    }
}

// When the file ends inside block 2's header, what was read of it is kept, the rest of
// the header keeps block 1's values, and every tile takes block 1's last code.
TEST(LevelLoader, FileEndingInsideTheSecondHeader) {
    std::vector<LevelBlock> blocks = fiveBlocks();
    blocks.resize(2);
    blocks[0].set(19, 11, 3);
    const std::vector<std::string> all = testlevels::tokens(blocks);
    for (int read = 0; read <= testlevels::kHeaderCount; ++read) {
        const std::vector<std::string> cut(all.begin(), all.begin() + testlevels::kBlockIntegers + read);
        TempDir dir;
        TileMap map = loadedMap();
        loadFile(map, 2, dir.write("short.txt", testlevels::join(cut)));
        auto header = blocks[0].header;
        for (int i = 0; i < read; ++i)
            header[static_cast<std::size_t>(i)] = blocks[1].header[static_cast<std::size_t>(i)];
        const std::string where = std::to_string(read) + " integers of block 2";
        expectHeader(map, header, where);
        expectAllTiles(map, 1, header[0], where);  // block 1 ended on a 3
    }
}

}  // namespace
}  // namespace quill
