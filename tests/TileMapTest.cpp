// TileMapTest.cpp — the room's grid: inclusive touches of solid tiles, the strict room
// edges, column-by-column storage, the drawing order, and the fast solid-tile query
// agreeing with the plain scan for every input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "TestLevels.h"
#include "TileScan.h"
#include "world/TileMap.h"

namespace quill {
namespace {

using testlevels::LevelBlock;
using testlevels::mapOf;
using testsupport::touchesSolidTileScan;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();

struct Cell {
    int column, row;
};

struct TouchCase {
    const char* name;
    std::vector<Cell> solid;  // tiles given code 0; every other tile is code 1
    float x, y;
    bool touches;
};

void PrintTo(const TouchCase& c, std::ostream* os) {
    *os << c.name << " (" << c.x << ", " << c.y << ")";
}

class SolidTouch : public testing::TestWithParam<TouchCase> {};

TEST_P(SolidTouch, BothQueriesAnswerAsTheRulesSay) {
    const TouchCase& c = GetParam();
    LevelBlock block;
    for (const Cell& cell : c.solid) block.set(cell.column, cell.row, 0);
    const TileMap map = mapOf(block);
    EXPECT_EQ(map.touchesSolidTile(c.x, c.y), c.touches) << c.name;
    EXPECT_EQ(touchesSolidTileScan(map, c.x, c.y), c.touches) << c.name;
}

std::vector<Cell> column0() {
    std::vector<Cell> cells;
    for (int r = 0; r < kGridRows; ++r) cells.push_back({0, r});
    return cells;
}

// Tile (5, 5) covers x 160..192 and y 160..192; tile (5, 10) covers y 320..352.
INSTANTIATE_TEST_SUITE_P(
    Edges, SolidTouch,
    testing::Values(
        TouchCase{"LeftEdgeOnColumn0RightEdge", column0(), 28.0f, 100.0f, true},
        TouchCase{"HalfPixelRightOfColumn0", column0(), 28.5f, 100.0f, false},
        TouchCase{"OverlappingColumn0", column0(), 10.0f, 100.0f, true},
        TouchCase{"FloorTouchedAtBottomEdge", {{5, 10}}, 160.0f, 288.0f, true},
        TouchCase{"HalfPixelAboveFloor", {{5, 10}}, 160.0f, 287.5f, false},
        TouchCase{"RightEdgeOnTileLeftSide", {{5, 5}}, 132.0f, 170.0f, true},
        TouchCase{"HalfPixelLeftOfTile", {{5, 5}}, 131.5f, 170.0f, false},
        TouchCase{"TopEdgeOnTileBottom", {{5, 5}}, 170.0f, 188.0f, true},
        TouchCase{"HalfPixelBelowTile", {{5, 5}}, 170.0f, 188.5f, false},
        TouchCase{"TopLeftCornerOfTile", {{5, 5}}, 132.0f, 128.0f, true},
        TouchCase{"JustOffTopLeftCorner", {{5, 5}}, 132.0f, 127.5f, false},
        TouchCase{"BottomRightCornerOfTile", {{5, 5}}, 188.0f, 188.0f, true},
        TouchCase{"JustOffBottomRightCorner", {{5, 5}}, 188.5f, 188.0f, false},
        TouchCase{"OverlapsTwoTiles", {{5, 5}, {6, 5}}, 176.0f, 165.0f, true},
        TouchCase{"OverlapsTheFirstOfTwo", {{5, 5}}, 176.0f, 165.0f, true},
        TouchCase{"OverlapsTheSecondOfTwo", {{6, 5}}, 176.0f, 165.0f, true},
        TouchCase{"NearbyButApart", {{5, 5}, {6, 5}}, 176.0f, 100.0f, false},
        TouchCase{"LastTileFromInside", {{19, 11}}, 612.0f, 352.0f, true},
        TouchCase{"LastTileFromBeyondTheRoom", {{19, 11}}, 636.0f, 340.0f, true},
        TouchCase{"HalfPixelFurtherBeyond", {{19, 11}}, 636.5f, 340.0f, false},
        TouchCase{"FarOutsideRightOfLastTile", {{19, 11}}, 700.0f, 352.0f, false},
        TouchCase{"FarBelowTheRoom", {{5, 11}}, 160.0f, 1000.0f, false}),
    [](const testing::TestParamInfo<TouchCase>& testCase) { return testCase.param.name; });

TEST(SolidTouch, NoSolidTileMeansNoTouchAnywhere) {
    const TileMap open = mapOf(LevelBlock{1});
    TileMap unloaded;  // a new map: every solid flag clear
    const std::pair<float, float> positions[] = {
        {0, 0},       {28, 100},   {320, 200},  {612, 352}, {-4, -4},     {-100, -100},
        {700, 500},   {-1e30f, 0}, {0, 1e30f},  {kInf, 0},  {0, -kInf},   {kNaN, 0},
        {0, kNaN},    {kMax, kMax}, {-kMax, 3}, {5000, 5000}};
    for (const auto& [x, y] : positions) {
        EXPECT_FALSE(open.touchesSolidTile(x, y)) << x << ", " << y;
        EXPECT_FALSE(touchesSolidTileScan(open, x, y)) << x << ", " << y;
        EXPECT_FALSE(unloaded.touchesSolidTile(x, y)) << x << ", " << y;
    }
}

TEST(SolidTouch, OnlyTheSolidFlagCountsNotTheCode) {
    // The interaction rules clear the flag of a tile that keeps its code 0.
    TileMap map = mapOf(LevelBlock{1}.set(5, 5, 0));
    ASSERT_TRUE(map.touchesSolidTile(165, 165));
    map.at(5, 5).solid = false;
    EXPECT_EQ(map.at(5, 5).code, 0);
    EXPECT_FALSE(map.touchesSolidTile(165, 165));
    EXPECT_FALSE(touchesSolidTileScan(map, 165, 165));
}

struct OutsideCase {
    float x, y;
    bool outside;
};

TEST(IsOutsideLevel, EdgesOnTheRoomsEdgeAreInside) {
    const OutsideCase cases[] = {
        {-4.0f, -4.0f, false},  {-4.5f, 0.0f, true},   {0.0f, -4.5f, true},
        {612.0f, 352.0f, false}, {612.5f, 0.0f, true}, {0.0f, 352.5f, true},
        {-4.0f, 352.0f, false}, {612.0f, -4.0f, false}, {300.0f, 200.0f, false},
        {-kInf, 0.0f, true},    {0.0f, kInf, true},    {kMax, 0.0f, true},
    };
    for (const OutsideCase& c : cases)
        EXPECT_EQ(isOutsideLevel(c.x, c.y), c.outside) << "(" << c.x << ", " << c.y << ")";
}

TEST(TileMapStorage, TilesAreStoredColumnByColumn) {
    LevelBlock block;
    block.set(1, 0, 7).set(0, 1, 5).set(19, 11, 9).set(19, 0, 4).set(0, 11, 6);
    const TileMap map = mapOf(block);
    struct Expect {
        std::size_t element;
        int code;
    };
    const Expect expects[] = {{12, 7}, {1, 5}, {239, 9}, {228, 4}, {11, 6}, {0, 1}};
    for (const Expect& e : expects) EXPECT_EQ(map.tiles[e.element].code, e.code) << e.element;
    EXPECT_EQ(&map.at(1, 0), &map.tiles[12]);
}

// --- the fast query against the plain scan -------------------------------------------

// Floats from raw generator bits, so the sequence is the same with every library.
class FloatSource {
public:
    explicit FloatSource(std::uint32_t seed) : rng_(seed) {}
    std::uint32_t bits() { return static_cast<std::uint32_t>(rng_()); }
    // Uniform-ish in [lo, hi).
    float between(float lo, float hi) {
        const double unit = static_cast<double>(bits()) / 4294967296.0;
        return static_cast<float>(lo + (hi - lo) * unit);
    }
    // A value on or half a pixel, or one float step, beside a place where a touch
    // starts or stops: x = 32k - 28, 32k + 28 (and y = 32k - 32, 32k + 28).
    float nearBoundary() {
        const int k = static_cast<int>(bits() % 26) - 3;
        const float offsets[] = {-28.0f, 28.0f, -32.0f, 0.0f};
        const float base = 32.0f * static_cast<float>(k) + offsets[bits() % 4];
        switch (bits() % 4) {
            case 0: return base;
            case 1: return std::nextafter(base, kInf);
            case 2: return std::nextafter(base, -kInf);
            default: return base + ((bits() & 1) ? 0.5f : -0.5f);
        }
    }
    float special() {
        const float values[] = {kInf, -kInf, kNaN, kMax, -kMax, 1e30f, -1e30f, 1e-30f,
                                -1e-30f, std::numeric_limits<float>::denorm_min(), -0.0f,
                                16777216.0f, -16777216.0f, 2147483648.0f, -2147483648.0f};
        return values[bits() % (sizeof values / sizeof values[0])];
    }
    float any(float lo, float hi) {
        switch (bits() % 8) {
            case 0: case 1: case 2: return between(lo, hi);
            case 3: case 4: return nearBoundary();
            case 5: return between(-5000.0f, 5000.0f);
            case 6: return special();
            default: return std::round(between(lo, hi) * 4) / 4;
        }
    }

private:
    std::mt19937 rng_;
};

TEST(SolidTouch, FastQueryAgreesWithTheScanEverywhere) {
    FloatSource source(20240611u);
    const unsigned densities[] = {0, 3, 10, 30, 60, 100};  // percent of solid tiles
    for (unsigned density : densities) {
        for (int mapNumber = 0; mapNumber < 4; ++mapNumber) {
            TileMap map;
            for (Tile& tile : map.tiles) tile.solid = source.bits() % 100 < density;
            for (int i = 0; i < 20000; ++i) {
                const float x = source.any(-100.0f, 740.0f);
                const float y = source.any(-100.0f, 480.0f);
                ASSERT_EQ(map.touchesSolidTile(x, y), touchesSolidTileScan(map, x, y))
                    << "x = " << x << ", y = " << y << ", density " << density << "%, map "
                    << mapNumber;
            }
        }
    }
}

TEST(SolidTouch, FastQueryAgreesOnEveryQuarterPixelAroundOneTile) {
    // One solid tile in the middle, then each corner tile alone: a dense sweep over all
    // quarter-pixel positions from which the body box could reach it.
    const Cell singles[] = {{9, 6}, {0, 0}, {19, 0}, {0, 11}, {19, 11}};
    for (const Cell& cell : singles) {
        TileMap map;
        map.at(cell.column, cell.row).solid = true;
        const float left = 32.0f * static_cast<float>(cell.column), top = 32.0f * static_cast<float>(cell.row);
        for (float x = left - 40; x <= left + 40; x += 0.25f)
            for (float y = top - 40; y <= top + 40; y += 0.25f)
                ASSERT_EQ(map.touchesSolidTile(x, y), touchesSolidTileScan(map, x, y))
                    << "tile (" << cell.column << ", " << cell.row << "), x = " << x
                    << ", y = " << y;
    }
}

// The query as it was written with the library's floor and ceil in double, before its
// cells were found by whole numbers: the integer one must agree with it bit for bit.
bool touchesSolidTileByRounding(const TileMap& map, float x, float y) {
    if (std::isnan(x) || std::isnan(y)) return false;
    const double xd = x, yd = y;
    const double firstColumn = std::max(0.0, std::ceil((xd - 28) / 32));
    const double lastColumn = std::min(double(kGridColumns - 1), std::floor((xd + 28) / 32));
    const double firstRow = std::max(0.0, std::ceil((yd - 28) / 32));
    const double lastRow = std::min(double(kGridRows - 1), std::floor((yd + 32) / 32));
    if (firstColumn > lastColumn || firstRow > lastRow) return false;
    const int c0 = static_cast<int>(firstColumn), c1 = static_cast<int>(lastColumn);
    const int r0 = static_cast<int>(firstRow), r1 = static_cast<int>(lastRow);
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r)
            if (map.at(c, r).solid) return true;
    return false;
}

// Every box, in rooms with a single solid tile (so that each cell's test is seen alone)
// and in random rooms: every float from 3 below to 3 above each cell boundary the bounds
// can meet (x = 32c +- 28, y = 32r - 32 and 32r + 28, and the room's own sides), random
// places anywhere, and the special values. Millions of boxes; none may differ.
TEST(SolidTouch, WholeNumberCellsAgreeWithTheRoundingQueryOnEveryBox) {
    std::vector<float> xs, ys;
    const auto around = [](std::vector<float>& out, float boundary) {
        float v = boundary;
        for (int i = 0; i < 3; ++i) v = std::nextafter(v, -kInf);
        for (int i = 0; i < 7; ++i, v = std::nextafter(v, kInf)) out.push_back(v);
        for (float d : {-0.5f, -0.25f, 0.25f, 0.5f}) out.push_back(boundary + d);
    };
    for (int c = -2; c <= kGridColumns + 2; ++c) {
        around(xs, 32.0f * static_cast<float>(c) - 28);
        around(xs, 32.0f * static_cast<float>(c) + 28);
    }
    for (int r = -2; r <= kGridRows + 2; ++r) {
        around(ys, 32.0f * static_cast<float>(r) - 32);
        around(ys, 32.0f * static_cast<float>(r) + 28);
    }
    FloatSource source(20261216u);
    for (int i = 0; i < 400; ++i) {
        xs.push_back(source.any(-100.0f, 740.0f));
        ys.push_back(source.any(-100.0f, 480.0f));
    }
    std::vector<TileMap> maps;
    for (const Cell& cell : std::vector<Cell>{{0, 0}, {1, 1}, {9, 6}, {19, 0}, {0, 11}, {19, 11}, {18, 10}}) {
        TileMap map;
        map.at(cell.column, cell.row).solid = true;
        maps.push_back(map);
    }
    for (unsigned density : {10u, 40u, 100u}) {
        TileMap map;
        for (Tile& tile : map.tiles) tile.solid = source.bits() % 100 < density;
        maps.push_back(map);
    }
    long boxes = 0;
    for (const TileMap& map : maps)
        for (float x : xs)
            for (float y : ys) {
                ASSERT_EQ(map.touchesSolidTile(x, y), touchesSolidTileByRounding(map, x, y))
                    << "x = " << x << ", y = " << y;
                ++boxes;
            }
    EXPECT_GT(boxes, 1000000);
}

}  // namespace
}  // namespace quill
