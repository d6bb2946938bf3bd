// TileMap.cpp — the room's grid, its two collision queries and the level loader.
#include "world/TileMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "world/LevelFile.h"

namespace quill {

namespace {

// Reads the level file's integers (LevelFile). Once a read fails (end of file, a
// missing file, or a token that is not a whole 32-bit integer), every later read of the
// same reader fails too, and a failed read never touches its destination.
class IntReader {
public:
    explicit IntReader(const std::string& path) : file_(path) { failed_ = !file_.opened(); }

    void read(int& destination) {
        if (failed_) return;
        if (!file_.next(token_) || !token_.value) {
            failed_ = true;
            return;
        }
        destination = *token_.value;
    }

    bool failed() const { return failed_; }

private:
    LevelFile file_;
    LevelToken token_;
    bool failed_ = false;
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

// The pixel offset of sheet column or row k; values far off the sheet are held at the
// int range (they show nothing either way).
int sheetPixel(long long k) {
    return static_cast<int>(std::clamp(32 * k, static_cast<long long>(INT32_MIN),
                                       static_cast<long long>(INT32_MAX)));
}

}  // namespace

void TileMap::loadLevel(int n, const std::string& path) {
    IntReader reader(path);
    if (n <= 0) return;

    int working[6] = {kFirstWorkingPosition, kFirstWorkingPosition, kFirstWorkingPosition,
                      kFirstWorkingPosition, kFirstWorkingPosition, kFirstWorkingPosition};
    int code = kFirstWorkingTileCode;

    for (int block = 1; block <= n; ++block) {
        // A block that begins with the reader failed reads nothing: it gives every tile
        // the last code read and leaves the header as it is, and so does every block
        // after it. One such block is the answer for any n beyond it.
        const bool nothingLeft = reader.failed();
        for (Tile& tile : tiles) tile.solid = false;

        reader.read(tileRow);
        reader.read(strangerType);
        reader.read(itemType);
        for (int& value : working) reader.read(value);
        strangerPos = {tilesToPixels(working[0]), tilesToPixels(working[1])};
        itemPos = {tilesToPixels(working[2]), tilesToPixels(working[3])};
        catPos = {tilesToPixels(working[4]), tilesToPixels(working[5])};

        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                reader.read(code);
                Tile& tile = at(c, r);
                if (code == 0 || code == 2 || code == 3) tile.solid = true;
                if (code == 3) code = 1;
                tile.code = code;
            }
        }
        if (nothingLeft) break;
    }
}

CellRect TileMap::cellOf(int column, int row) const {
    return CellRect{sheetPixel(at(column, row).code + 1LL), sheetPixel(tileRow), kTileSize, kTileSize};
}

bool TileMap::touchesSolidTileScan(float x, float y) const {
    const double left = static_cast<double>(x) + 4, right = static_cast<double>(x) + 28;
    const double top = static_cast<double>(y) + 4, bottom = static_cast<double>(y) + 32;
    bool touched = false;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            const Tile& tile = at(c, r);
            const double tileLeft = kTileSize * c, tileTop = kTileSize * r;
            if (tile.solid && tileLeft + 32 >= left && tileTop + 32 >= top && right >= tileLeft &&
                bottom >= tileTop)
                touched = true;
        }
    }
    return touched;
}

bool TileMap::touchesSolidTile(float x, float y) const {
    // Only the columns and rows that the four inclusive tests can pass are visited:
    // 32c + 32 >= x + 4 and x + 28 >= 32c give ceil((x - 28) / 32) <= c <= floor((x + 28) / 32),
    // and likewise for the rows. Every value here is exact in double (a float plus a
    // small integer, divided by a power of two), so this agrees with the full scan.
    if (std::isnan(x) || std::isnan(y)) return false;
    const double xd = x, yd = y;
    const double firstColumn = std::max(0.0, std::ceil((xd - 28) / 32));
    const double lastColumn = std::min(double(kColumns - 1), std::floor((xd + 28) / 32));
    const double firstRow = std::max(0.0, std::ceil((yd - 28) / 32));
    const double lastRow = std::min(double(kRows - 1), std::floor((yd + 32) / 32));
    if (firstColumn > lastColumn || firstRow > lastRow) return false;
    const int c0 = static_cast<int>(firstColumn), c1 = static_cast<int>(lastColumn);
    const int r0 = static_cast<int>(firstRow), r1 = static_cast<int>(lastRow);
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
