// StateHash.cpp — the state's 64-bit checksum, over the fields StateFields.h lists.
//
// Each field goes in as a 64-bit word (a flag as 0 or 1, an integer sign-extended, a
// float as its 32 bits, an enum as its number), so the value depends neither on the
// compiler's padding nor on the width of the machine's words: the same source gives
// the same hash on every build, 32- or 64-bit, native or WebAssembly.
#include <cstring>
#include <type_traits>

#include "game/StateFields.h"

namespace quill {
namespace {

class Hasher {
public:
    std::uint64_t value() const { return h_; }

    void begin(const char*) { word(0xB1); }
    void end() { word(0xE1); }
    void beginList(const char*) { word(0xB2); }
    void endList() { word(0xE2); }
    template <typename T>
    void field(const char*, const T& v) { add(v); }
    template <typename T>
    void hidden(const char*, const T& v) { add(v); }
    void screen(const char*, const GameState& s) { add(s.screen); }
    void event(const char*, const Event& e) {
        add(e.type);
        add(e.key);
    }
    void view(const char*, const View& v) { add(v); }
    void sprite(const Sprite& s, Angle) {
        add(s.image);
        add(s.cell.left);
        add(s.cell.top);
        add(s.cell.width);
        add(s.cell.height);
        add(s.angle);
    }
    void line(const char*, Line l) { add(l); }
    void color(const char*, Color c) { add(c); }
    void frameOutput() {}
    void tiles(const char*, const TileMap& m) {
        // One word a tile: its code and its flag side by side.
        for (const Tile& t : m.tiles)
            word(std::uint64_t{static_cast<std::uint32_t>(t.code)} << 1 | (t.solid ? 1u : 0u));
    }

private:
    // FNV-1a over 64-bit words, with a final shift so that every bit of a word reaches
    // the low bits of the value.
    void word(std::uint64_t w) {
        h_ ^= w;
        h_ *= 0x100000001b3ull;
        h_ ^= h_ >> 32;
    }
    void add(bool b) { word(b ? 1 : 0); }
    void add(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        word(bits);
    }
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    void add(T v) { word(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    void add(T v) { add(static_cast<std::underlying_type_t<T>>(v)); }
    void add(Color c) { word(std::uint64_t{c.r} | std::uint64_t{c.g} << 8 | std::uint64_t{c.b} << 16 | std::uint64_t{c.a} << 24); }
    void add(const View& v) {
        add(v.centerX);
        add(v.centerY);
        add(v.halfWidth);
        add(v.halfHeight);
    }

    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t stateHash(const GameState& state) {
    Hasher hasher;
    visitState(hasher, state);
    return hasher.value();
}

}  // namespace quill
