// fuzz_level_loader — libFuzzer target for the level loader (the file's numbers read
// whole by readLevelNumbers, then TileMap::loadLevel).
//
// Input: byte 0 picks the level number (0..199 give -3..6, 200..255 give -56..-1),
// byte 1 picks whether the map starts new or holds another level already and whether a
// second load follows (and with which number); the rest is the level file, byte for byte.
// After every load the map must be what the loading rules make of that file, worked out
// here on their own terms: the tokens between whitespace, blocks 1..n each read over the
// last, a failed read keeping its destination and failing every later read of the call.
// And whatever the file, every tile must be in a state the rules allow: only codes 0, 2
// and a 3 (stored as 1) are solid, no stored code is 3, the tile shows cell
// (32 (code + 1), 32 tileRow) of the tile sheet (held at the int range when that
// product does not fit); header positions are whole tiles.
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "world/LevelFile.h"
#include "world/TileMap.h"

namespace {

using quill::TileMap;

// The file is written here once per input; one file per fuzzing process.
const std::string& levelPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/quill-fuzz-level-" +
               std::to_string(getpid()) + ".txt";
    }();
    return path;
}

int levelNumberFrom(std::uint8_t b) {
    return b < 200 ? b % 10 - 3 : static_cast<int>(static_cast<std::int8_t>(b));
}

[[noreturn]] void broken(const char* what, int c = -1, int r = -1) {
    std::fprintf(stderr, "level loader: %s (tile %d, %d)\n", what, c, r);
    std::abort();
}

// The words of the file as `>>` splits them: runs of bytes between C-locale whitespace.
std::vector<std::string> tokensOf(const std::string& text) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char ch : text) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.empty()) tokens.push_back(current);
    return tokens;
}

// A token is a number when it is an optional sign and decimal digits, in the 32-bit range.
bool parseToken(const std::string& token, int& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    if (i == token.size()) return false;
    long long value = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
        value = value * 10 + (token[i] - '0');
        if (value > 2147483648LL) return false;
    }
    value = negative ? -value : value;
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

// The reads of one call, as the rules give them.
struct Reader {
    const std::vector<std::string>* tokens;
    std::size_t next = 0;
    bool failed = false;
    void read(int& destination) {
        if (failed || next >= tokens->size()) {
            failed = true;
            return;
        }
        int v = 0;
        if (!parseToken((*tokens)[next++], v)) {
            failed = true;
            return;
        }
        destination = v;
    }
};

int saturatedTimes32(long long k) {
    const long long v = 32 * k;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// What loading level n of `text` into `map` must give.
TileMap expectedLoad(TileMap map, int n, const std::string& text, bool fileExists) {
    if (n <= 0) return map;
    const std::vector<std::string> tokens = fileExists ? tokensOf(text) : std::vector<std::string>{};
    Reader reader{&tokens};
    // Our loader's choice for working values never read in this call: tile (0, 0), code 1.
    int working[6] = {0, 0, 0, 0, 0, 0};
    int code = 1;
    for (int block = 1; block <= n; ++block) {
        for (quill::Tile& t : map.tiles) t.solid = false;
        reader.read(map.tileRow);
        reader.read(map.strangerType);
        reader.read(map.itemType);
        for (int& w : working) reader.read(w);
        const auto px = [](int v) { return static_cast<float>(static_cast<double>(v) * 32); };
        map.strangerPos = {px(working[0]), px(working[1])};
        map.itemPos = {px(working[2]), px(working[3])};
        map.catPos = {px(working[4]), px(working[5])};
        for (int r = 0; r < quill::kGridRows; ++r)
            for (int c = 0; c < quill::kGridColumns; ++c) {
                reader.read(code);
                quill::Tile& t = map.at(c, r);
                t.solid = code == 0 || code == 2 || code == 3;
                if (code == 3) code = 1;
                t.code = code;
            }
    }
    return map;
}

bool samePosition(const quill::Position& a, const quill::Position& b) {
    return a.x == b.x && a.y == b.y;
}

void compare(const TileMap& got, const TileMap& want) {
    if (got.tileRow != want.tileRow) broken("tileRow differs");
    if (got.strangerType != want.strangerType) broken("strangerType differs");
    if (got.itemType != want.itemType) broken("itemType differs");
    if (!samePosition(got.strangerPos, want.strangerPos)) broken("strangerPos differs");
    if (!samePosition(got.itemPos, want.itemPos)) broken("itemPos differs");
    if (!samePosition(got.catPos, want.catPos)) broken("catPos differs");
    for (int c = 0; c < quill::kGridColumns; ++c)
        for (int r = 0; r < quill::kGridRows; ++r) {
            const quill::Tile &g = got.at(c, r), &w = want.at(c, r);
            if (g.solid != w.solid) broken("solid flag differs", c, r);
            if (g.code != w.code) broken("code differs", c, r);
        }
}

// The rules' invariants of a map that has had at least one level loaded.
void checkAllowed(const TileMap& map) {
    for (int c = 0; c < quill::kGridColumns; ++c)
        for (int r = 0; r < quill::kGridRows; ++r) {
            const quill::Tile& t = map.at(c, r);
            if (t.code == 3) broken("a stored code of 3", c, r);
            if (t.solid && t.code != 0 && t.code != 1 && t.code != 2)
                broken("a solid tile with a code that is never solid", c, r);
            if (!t.solid && (t.code == 0 || t.code == 2)) broken("codes 0 and 2 not solid", c, r);
            const quill::CellRect cell = map.cellOf(c, r);
            if (cell.left != saturatedTimes32(t.code + 1LL) ||
                cell.top != saturatedTimes32(map.tileRow) || cell.width != 32 || cell.height != 32)
                broken("cell is not (32 (code + 1), 32 tileRow)", c, r);
        }
    for (const quill::Position& p : {map.strangerPos, map.itemPos, map.catPos})
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fmod(p.x, 32.0f) != 0 ||
            std::fmod(p.y, 32.0f) != 0)
            broken("a header position that is not a whole tile");
}

// A map that already holds a level of its own, to see what a load keeps.
TileMap heldMap() {
    TileMap map;
    map.tileRow = 7;
    map.strangerType = 9;
    map.itemType = -4;
    map.strangerPos = {96, 64};
    map.itemPos = {-32, 320};
    map.catPos = {608, 352};
    for (int c = 0; c < quill::kGridColumns; ++c)
        for (int r = 0; r < quill::kGridRows; ++r) {
            quill::Tile& t = map.at(c, r);
            constexpr int kCodes[] = {0, 1, 2, 4, -1};
            t.code = kCodes[(c + r) % 5];
            t.solid = t.code == 0 || t.code == 2;
            map.tileRow = 7;
        }
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int first = levelNumberFrom(data[0]);
    const std::uint8_t flags = data[1];
    const bool held = flags & 1;
    const bool missingFile = (flags & 0x7e) == 0x7e;  // now and then: no file at all
    const bool secondLoad = flags & 0x80;
    const int second = (flags >> 1) % 10 - 3;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    const std::string& path = levelPath();
    if (missingFile) {
        std::remove(path.c_str());
    } else {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    TileMap map = held ? heldMap() : TileMap{};
    bool loaded = held;
    for (int n : {first, second}) {
        const TileMap want = expectedLoad(map, n, text, !missingFile);
        map.loadLevel(n, quill::readLevelNumbers(path));
        compare(map, want);
        loaded = loaded || n > 0;
        if (loaded) checkAllowed(map);
        if (!secondLoad) break;
    }
    return 0;
}
