// Font.cpp — the game's pixel font, written as a TrueType file. Every glyph is drawn
// on a grid of square pixels (capitals 5 pixels high, one pixel of descender) and
// turned into one rectangle outline per run of pixels in a row. An em is 6 pixels,
// so the font lands on whole screen pixels at character sizes 18, 24 and 30 (3, 4
// and 5 screen pixels a font pixel) and at 9 drawn in the game's 2x view.
#include "Font.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace quillassets {
namespace {

constexpr int kPixel = 200;            // font units a pixel
constexpr int kUnitsPerEm = 6 * kPixel;
// Line spacing is one em (6 pixels): whole screen pixels at 18, 24 and 30, and the eleven
// lines of the ending fit its screen at size 30.
constexpr int kAscender = 1000;
constexpr int kDescender = -200;
constexpr int kRows = 6;               // rows 0-4 stand on the baseline, row 5 hangs below

// The glyphs of printable ASCII: rows separated by '/', '#' a pixel. Every row of a
// glyph has the same width; the advance is the width plus one pixel of spacing.
const std::map<char, const char*> kGlyphs = {
    {' ', "../../../../../.."},
    {'!', "#/#/#/./#/."},
    {'"', "#.#/#.#/.../.../.../..."},
    {'#', ".#.#./#####/.#.#./#####/.#.#./....."},
    {'$', ".###/##../.##./..##/###./.#.."},
    {'%', "#...#/...#./..#../.#.../#...#/....."},
    {'&', ".#../#.#./.#.#/#.#./.#.#/...."},
    {'\'', "#/#/./././."},
    {'(', ".#/#./#./#./.#/.."},
    {')', "#./.#/.#/.#/#./.."},
    {'*', ".../#.#/.#./#.#/.../..."},
    {'+', ".../.#./###/.#./.../..."},
    {',', "../../../../.#/#."},
    {'-', ".../.../###/.../.../..."},
    {'.', "././././#/."},
    {'/', "..#/..#/.#./#../#../..."},
    {'0', "###/#.#/#.#/#.#/###/..."},
    {'1', ".#./##./.#./.#./###/..."},
    {'2', "##./..#/.#./#../###/..."},
    {'3', "##./..#/.#./..#/##./..."},
    {'4', "#.#/#.#/###/..#/..#/..."},
    {'5', "###/#../##./..#/##./..."},
    {'6', ".##/#../###/#.#/###/..."},
    {'7', "###/..#/.#./.#./.#./..."},
    {'8', "###/#.#/###/#.#/###/..."},
    {'9', "###/#.#/###/..#/##./..."},
    {':', "./#/./#/./."},
    {';', "../.#/../.#/#./.."},
    {'<', "..#/.#./#../.#./..#/..."},
    {'=', ".../###/.../###/.../..."},
    {'>', "#../.#./..#/.#./#../..."},
    {'?', "##./..#/.#./.../.#./..."},
    {'@', ".##./#..#/#.##/#.../.##./...."},
    {'A', ".##./#..#/####/#..#/#..#/...."},
    {'B', "###./#..#/###./#..#/###./...."},
    {'C', ".###/#.../#.../#.../.###/...."},
    {'D', "###./#..#/#..#/#..#/###./...."},
    {'E', "####/#.../###./#.../####/...."},
    {'F', "####/#.../###./#.../#.../...."},
    {'G', ".###/#.../#.##/#..#/.###/...."},
    {'H', "#..#/#..#/####/#..#/#..#/...."},
    {'I', "###/.#./.#./.#./###/..."},
    {'J', "..##/...#/...#/#..#/.##./...."},
    {'K', "#..#/#.#./##../#.#./#..#/...."},
    {'L', "#.../#.../#.../#.../####/...."},
    {'M', "#...#/##.##/#.#.#/#...#/#...#/....."},
    {'N', "#..#/##.#/#.##/#..#/#..#/...."},
    {'O', ".##./#..#/#..#/#..#/.##./...."},
    {'P', "###./#..#/###./#.../#.../...."},
    {'Q', ".##./#..#/#..#/#.#./.#.#/...."},
    {'R', "###./#..#/###./#.#./#..#/...."},
    {'S', ".###/#.../.##./...#/###./...."},
    {'T', "#####/..#../..#../..#../..#../....."},
    {'U', "#..#/#..#/#..#/#..#/.##./...."},
    {'V', "#...#/#...#/.#.#./.#.#./..#../....."},
    {'W', "#...#/#...#/#.#.#/##.##/#...#/....."},
    {'X', "#..#/#..#/.##./#..#/#..#/...."},
    {'Y', "#...#/.#.#./..#../..#../..#../....."},
    {'Z', "####/...#/.##./#.../####/...."},
    {'[', "##/#./#./#./##/.."},
    {'\\', "#../#../.#./..#/..#/..."},
    {']', "##/.#/.#/.#/##/.."},
    {'^', ".#./#.#/.../.../.../..."},
    {'_', ".../.../.../.../.../###"},
    {'`', "#./.#/../../../.."},
    {'a', "..../.###/#..#/#..#/.###/...."},
    {'b', "#.../###./#..#/#..#/###./...."},
    {'c', "..../.###/#.../#.../.###/...."},
    {'d', "...#/.###/#..#/#..#/.###/...."},
    {'e', "..../.##./####/#.../.###/...."},
    {'f', "..##/.#../###./.#../.#../...."},
    {'g', "..../.###/#..#/.###/...#/.##."},
    {'h', "#.../###./#..#/#..#/#..#/...."},
    {'i', "#/./#/#/#/."},
    {'j', ".#/../.#/.#/.#/#."},
    {'k', "#.../#..#/#.#./###./#..#/...."},
    {'l', "#./#./#./#./.#/.."},
    {'m', "...../####./#.#.#/#.#.#/#.#.#/....."},
    {'n', "..../###./#..#/#..#/#..#/...."},
    {'o', "..../.##./#..#/#..#/.##./...."},
    {'p', "..../###./#..#/#..#/###./#..."},
    {'q', "..../.###/#..#/#..#/.###/...#"},
    {'r', "..../#.##/##../#.../#.../...."},
    {'s', "..../.###/##../..##/###./...."},
    {'t', ".#../###./.#../.#../..##/...."},
    {'u', "..../#..#/#..#/#..#/.###/...."},
    {'v', ".../#.#/#.#/#.#/.#./..."},
    {'w', "...../#...#/#.#.#/#.#.#/.#.#./....."},
    {'x', "..../#..#/.##./.##./#..#/...."},
    {'y', "..../#..#/#..#/.###/...#/.##."},
    {'z', "..../####/..#./.#../####/...."},
    {'{', ".##/.#./##./.#./.##/..."},
    {'|', "#/#/#/#/#/#"},
    {'}', "##./.#./.##/.#./##./..."},
    {'~', "..../.#.#/#.#./..../..../...."},
};

// The .notdef glyph: a hollow box.
const char* const kNotDef = "###/#.#/#.#/#.#/###/...";

struct Rect { int x0, y0, x1, y1; };

struct Glyph {
    int width = 0;          // pixels
    std::vector<Rect> rects;
};

Glyph parseGlyph(const std::string& text, std::string& error) {
    Glyph g;
    std::vector<std::string> rows;
    std::string row;
    for (char ch : text) {
        if (ch == '/') { rows.push_back(row); row.clear(); }
        else row += ch;
    }
    rows.push_back(row);
    if (rows.size() != kRows) {
        error = "glyph \"" + text + "\" has " + std::to_string(rows.size()) + " rows, not 6";
        return g;
    }
    g.width = static_cast<int>(rows[0].size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& cells = rows[r];
        if (cells.size() != rows[0].size()) {
            error = "glyph \"" + text + "\" has rows of different widths";
            return g;
        }
        const int y0 = (4 - static_cast<int>(r)) * kPixel, y1 = y0 + kPixel;
        for (std::size_t c = 0; c < cells.size();) {
            if (cells[c] != '#') { ++c; continue; }
            std::size_t end = c;
            while (end < cells.size() && cells[end] == '#') ++end;
            g.rects.push_back({static_cast<int>(c) * kPixel, y0, static_cast<int>(end) * kPixel, y1});
            c = end;
        }
    }
    return g;
}

// Big-endian byte writer.
struct Bytes {
    std::vector<std::uint8_t> b;
    void u8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) { u8(v >> 8); u8(v & 0xff); }
    void i16(int v) { u16(static_cast<unsigned>(v) & 0xffff); }
    void u32(std::uint32_t v) { u16(v >> 16); u16(v & 0xffff); }
    void tag(const char* t) { for (int i = 0; i < 4; ++i) u8(static_cast<unsigned char>(t[i])); }
    void pad4() { while (b.size() % 4) u8(0); }
};

std::uint32_t checksum(const std::vector<std::uint8_t>& data) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < data.size() ? data[i + k] : 0);
        sum += word;
    }
    return sum;
}

}  // namespace

bool writeFont(const std::string& path, std::string& error) {
    // Glyph 0 is .notdef, then the printable ASCII characters 32..126 in order.
    std::vector<Glyph> glyphs;
    glyphs.push_back(parseGlyph(kNotDef, error));
    for (int ch = 32; ch <= 126; ++ch) {
        const auto it = kGlyphs.find(static_cast<char>(ch));
        if (it == kGlyphs.end()) {
            error = std::string("no glyph for '") + static_cast<char>(ch) + "'";
            return false;
        }
        glyphs.push_back(parseGlyph(it->second, error));
        if (!error.empty()) return false;
    }
    const int numGlyphs = static_cast<int>(glyphs.size());

    // glyf and loca.
    Bytes glyf, loca;
    int xMax = 0, yMin = 0, yMax = 0, maxPoints = 0, maxContours = 0, maxAdvance = 0;
    for (const Glyph& g : glyphs) {
        loca.u32(static_cast<std::uint32_t>(glyf.b.size()));
        maxAdvance = std::max(maxAdvance, (g.width + 1) * kPixel);
        if (g.rects.empty()) continue;
        int gx0 = 1 << 20, gy0 = 1 << 20, gx1 = -(1 << 20), gy1 = -(1 << 20);
        for (const Rect& r : g.rects) {
            gx0 = std::min(gx0, r.x0); gy0 = std::min(gy0, r.y0);
            gx1 = std::max(gx1, r.x1); gy1 = std::max(gy1, r.y1);
        }
        xMax = std::max(xMax, gx1); yMin = std::min(yMin, gy0); yMax = std::max(yMax, gy1);
        const int contours = static_cast<int>(g.rects.size());
        maxContours = std::max(maxContours, contours);
        maxPoints = std::max(maxPoints, contours * 4);
        glyf.i16(contours);
        glyf.i16(gx0); glyf.i16(gy0); glyf.i16(gx1); glyf.i16(gy1);
        for (int k = 0; k < contours; ++k) glyf.u16(static_cast<unsigned>(k * 4 + 3));
        glyf.u16(0);  // no instructions
        for (int k = 0; k < contours * 4; ++k) glyf.u8(0x01);  // on-curve, 16-bit deltas
        // Each rectangle clockwise: up the left side, along the top, down the right side.
        std::vector<std::pair<int, int>> points;
        for (const Rect& r : g.rects) {
            points.push_back({r.x0, r.y0});
            points.push_back({r.x0, r.y1});
            points.push_back({r.x1, r.y1});
            points.push_back({r.x1, r.y0});
        }
        int px = 0, py = 0;
        for (const auto& p : points) { glyf.i16(p.first - px); px = p.first; }
        for (const auto& p : points) { glyf.i16(p.second - py); py = p.second; }
        glyf.pad4();
    }
    loca.u32(static_cast<std::uint32_t>(glyf.b.size()));

    Bytes head;
    head.u32(0x00010000); head.u32(0x00010000);
    head.u32(0);  // checkSumAdjustment, filled in at the end
    head.u32(0x5F0F3CF5);
    head.u16(0x000B);
    head.u16(kUnitsPerEm);
    head.u32(0); head.u32(0); head.u32(0); head.u32(0);  // created, modified: fixed
    head.i16(0); head.i16(yMin); head.i16(xMax); head.i16(yMax);
    head.u16(0); head.u16(6); head.i16(2); head.i16(1); head.i16(0);

    Bytes hhea;
    hhea.u32(0x00010000);
    hhea.i16(kAscender); hhea.i16(kDescender); hhea.i16(0);
    hhea.u16(static_cast<unsigned>(maxAdvance));
    hhea.i16(0); hhea.i16(0); hhea.i16(xMax);
    hhea.i16(1); hhea.i16(0); hhea.i16(0);
    for (int i = 0; i < 4; ++i) hhea.i16(0);
    hhea.i16(0);
    hhea.u16(static_cast<unsigned>(numGlyphs));

    Bytes maxp;
    maxp.u32(0x00010000);
    maxp.u16(static_cast<unsigned>(numGlyphs));
    maxp.u16(static_cast<unsigned>(maxPoints)); maxp.u16(static_cast<unsigned>(maxContours));
    maxp.u16(0); maxp.u16(0); maxp.u16(2);
    for (int i = 0; i < 8; ++i) maxp.u16(0);

    Bytes hmtx;
    for (const Glyph& g : glyphs) {
        hmtx.u16(static_cast<unsigned>((g.width + 1) * kPixel));
        hmtx.i16(0);
    }

    Bytes cmap;
    cmap.u16(0); cmap.u16(1);
    cmap.u16(3); cmap.u16(1); cmap.u32(12);
    cmap.u16(4); cmap.u16(16 + 2 * 4 * 2); cmap.u16(0);
    cmap.u16(4); cmap.u16(4); cmap.u16(1); cmap.u16(0);
    cmap.u16(126); cmap.u16(0xFFFF);
    cmap.u16(0);
    cmap.u16(32); cmap.u16(0xFFFF);
    cmap.i16(1 - 32); cmap.u16(1);
    cmap.u16(0); cmap.u16(0);

    Bytes post;
    post.u32(0x00030000); post.u32(0); post.i16(-kPixel / 2); post.i16(kPixel / 2); post.u32(0);
    post.u32(0); post.u32(0); post.u32(0); post.u32(0);

    const std::vector<std::pair<int, std::string>> names = {
        {1, "Quillibrant Pixel"}, {2, "Regular"}, {4, "Quillibrant Pixel Regular"}, {6, "QuillibrantPixel-Regular"}};
    Bytes name, strings;
    name.u16(0); name.u16(static_cast<unsigned>(names.size()));
    name.u16(static_cast<unsigned>(6 + 12 * names.size()));
    for (const auto& n : names) {
        name.u16(3); name.u16(1); name.u16(0x409); name.u16(static_cast<unsigned>(n.first));
        name.u16(static_cast<unsigned>(n.second.size() * 2)); name.u16(static_cast<unsigned>(strings.b.size()));
        for (char ch : n.second) strings.u16(static_cast<unsigned char>(ch));
    }
    name.b.insert(name.b.end(), strings.b.begin(), strings.b.end());

    Bytes os2;
    os2.u16(1); os2.i16(4 * kPixel); os2.u16(400); os2.u16(5); os2.u16(0);
    for (int i = 0; i < 4; ++i) os2.i16(kPixel * 3);          // subscript
    for (int i = 0; i < 4; ++i) os2.i16(kPixel * 3);          // superscript
    os2.i16(kPixel); os2.i16(kPixel * 2); os2.i16(0);
    for (int i = 0; i < 10; ++i) os2.u8(0);
    os2.u32(1); os2.u32(0); os2.u32(0); os2.u32(0);
    os2.tag("QUIL");
    os2.u16(0x40); os2.u16(32); os2.u16(126);
    os2.i16(kAscender); os2.i16(kDescender); os2.i16(0);
    os2.u16(kAscender); os2.u16(static_cast<unsigned>(-kDescender));
    os2.u32(1); os2.u32(0);

    // Tables in tag order.
    const std::vector<std::pair<const char*, Bytes*>> tables = {
        {"OS/2", &os2}, {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
        {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name}, {"post", &post}};
    Bytes font;
    const unsigned numTables = static_cast<unsigned>(tables.size());
    font.u32(0x00010000); font.u16(numTables);
    font.u16(128); font.u16(3); font.u16(numTables * 16 - 128);
    std::uint32_t offset = 12 + 16 * numTables;
    std::size_t headOffset = 0;
    for (const auto& t : tables) {
        font.tag(t.first);
        font.u32(checksum(t.second->b));
        font.u32(offset);
        font.u32(static_cast<std::uint32_t>(t.second->b.size()));
        if (std::string(t.first) == "head") headOffset = offset;
        offset += static_cast<std::uint32_t>((t.second->b.size() + 3) / 4 * 4);
    }
    for (const auto& t : tables) {
        font.b.insert(font.b.end(), t.second->b.begin(), t.second->b.end());
        font.pad4();
    }
    const std::uint32_t adjust = 0xB1B0AFBAu - checksum(font.b);
    for (std::size_t k = 0; k < 4; ++k) font.b[headOffset + 8 + k] = static_cast<std::uint8_t>(adjust >> (24 - 8 * k));

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.b.data()), static_cast<std::streamsize>(font.b.size()));
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace quillassets
