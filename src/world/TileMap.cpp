// TileMap.cpp — the room's grid, its two collision queries and the level loader.
#include "world/TileMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "world/LevelFile.h"
#include "world/SheetLayout.h"

namespace quill {

namespace {

// Reads a level file's numbers in order. Once a read finds no number left (the file's
// reading stopped there: its end, a token that is not a whole 32-bit integer, or a file
// that could not be read at all), every later read of the same reader fails too, and a
// failed read never touches its destination.
class IntReader {
public:
    explicit IntReader(const LevelNumbers& file) : values_(file.values) {}

    void read(int& destination) {
        if (next_ >= values_.size()) return;
        destination = values_[next_++];
    }

    bool failed() const { return next_ >= values_.size(); }

private:
    const std::vector<std::int32_t>& values_;
    std::size_t next_ = 0;
};

// What the working values hold when their very first read of a call fails (a missing
// file, or one that ends inside block 1): positions at tile (0, 0), and the tile code
// 1, plain background. A room that cannot be read is then an open room, not a solid
// block that would trap Vodiv where he starts.
constexpr int kFirstWorkingPosition = 0;
constexpr int kFirstWorkingTileCode = 1;

// A header position in tiles, as a pixel position. The product is taken in double so
// that a huge value in the file cannot overflow.
float tilesToPixels(int tiles) { return static_cast<float>(static_cast<double>(tiles) * 32); }

// A pixel offset on the sheet; values far off it are held at the int range (they show
// nothing either way).
int sheetPixel(long long pixels) {
    return static_cast<int>(std::clamp(pixels, static_cast<long long>(INT32_MIN),
                                       static_cast<long long>(INT32_MAX)));
}

}  // namespace

void TileMap::loadLevel(int n, const LevelNumbers& file) {
    IntReader reader(file);
    if (n <= 0) return;

    // The header's working values, in the file's order (LevelBlock::header): the tile row
    // and the two types start from the map's own, the places from kFirstWorkingPosition.
    LevelBlock header;
    header.tileRow = tileRow;
    header.strangerType = strangerType;
    header.itemType = itemType;
    for (int* place : {&header.strangerColumn, &header.strangerRow, &header.itemColumn, &header.itemRow,
                       &header.catColumn, &header.catRow})
        *place = kFirstWorkingPosition;
    int code = kFirstWorkingTileCode;

    for (int block = 1; block <= n; ++block) {
        // A block that begins with the reader failed reads nothing: it gives every tile
        // the last code read and leaves the header as it is, and so does every block
        // after it. One such block is the answer for any n beyond it.
        const bool nothingLeft = reader.failed();
        for (Tile& tile : tiles) tile.solid = false;

        for (int* value : header.header()) reader.read(*value);
        tileRow = header.tileRow;
        strangerType = header.strangerType;
        itemType = header.itemType;
        strangerPos = {tilesToPixels(header.strangerColumn), tilesToPixels(header.strangerRow)};
        itemPos = {tilesToPixels(header.itemColumn), tilesToPixels(header.itemRow)};
        catPos = {tilesToPixels(header.catColumn), tilesToPixels(header.catRow)};

        for (int r = 0; r < kGridRows; ++r) {
            for (int c = 0; c < kGridColumns; ++c) {
                reader.read(code);
                Tile& tile = at(c, r);
                tile.solid = solidTileCode(code);
                code = storedTileCode(code);
                tile.code = code;
            }
        }
        if (nothingLeft) break;
    }
}

CellRect TileMap::cellOf(int column, int row) const {
    return CellRect{sheetPixel(sheet::tileLeft(at(column, row).code)), sheetPixel(sheet::tileTop(tileRow)),
                    sheet::kCell, sheet::kCell};
}

namespace {

// The first of `count` cells whose index is at or above `low` (a bound at most count - 1),
// and the last at or below `high` (a bound at least 0), as whole numbers: a bound inside
// the grid is truncated toward zero, which cannot overflow there, and put right by one
// where truncation went the wrong way (rounding up a positive fraction). Equal to
// max(0, ceil(low)) and min(count - 1, floor(high)) without the library's rounding calls.
int firstCell(double low) {
    if (low <= 0) return 0;
    const int t = static_cast<int>(low);  // 0 < low <= count - 1
    return t < low ? t + 1 : t;
}
int lastCell(double high, int count) {
    if (high >= count - 1) return count - 1;
    return static_cast<int>(high);  // 0 <= high < count - 1: truncation is floor
}

}  // namespace

bool TileMap::touchesSolidTile(float x, float y) const {
    // Only the columns and rows that the four inclusive tests can pass are visited:
    // 32c + 32 >= x + 4 and x + 28 >= 32c give ceil((x - 28) / 32) <= c <= floor((x + 28) / 32),
    // and likewise for the rows. Every value here is exact in double (a float plus a
    // small integer, divided by a power of two), so this agrees with the full scan. A box
    // wholly beside the grid touches nothing; otherwise the two bounds are 1.75 (columns)
    // and 1.875 (rows) apart, so at least one cell lies between them.
    if (std::isnan(x) || std::isnan(y)) return false;
    constexpr double kPerTile = 1.0 / kTileSize;  // exact: a power of two
    const double xd = x, yd = y;
    const double lowColumn = (xd - 28) * kPerTile, highColumn = (xd + 28) * kPerTile;
    const double lowRow = (yd - 28) * kPerTile, highRow = (yd + 32) * kPerTile;
    if (lowColumn > kGridColumns - 1 || highColumn < 0 || lowRow > kGridRows - 1 || highRow < 0) return false;
    const int c0 = firstCell(lowColumn), c1 = lastCell(highColumn, kGridColumns);
    const int r0 = firstCell(lowRow), r1 = lastCell(highRow, kGridRows);
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r)
            if (at(c, r).solid) return true;
    return false;
}

bool isOutsideLevel(float x, float y) {
    const double xd = x, yd = y;
    return xd + 4 < 0 || yd + 4 < 0 || xd + 28 > kLevelWidth || yd + 32 > kLevelHeight;
}

}  // namespace quill
