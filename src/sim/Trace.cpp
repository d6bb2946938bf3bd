// Trace.cpp — writing a trace line: straight into the caller's buffer, numbers by our own
// exact formatter where it applies (whole numbers, plain decimals) and std::to_chars
// elsewhere, always the digits of printf's "%.9g" (no stream or printf per field).
#include "sim/Trace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "game/StateFields.h"
#include "sim/Script.h"

namespace quill {
namespace {

const char* soundName(SoundId id) {
    switch (id) {
    case SoundId::Gush: return "gush";
    case SoundId::Click: return "click";
    case SoundId::Spring: return "spring";
    case SoundId::Ding: return "ding";
    case SoundId::Music: return "music";
    }
    return "?";
}

const char* statusName(SoundStatus s) {
    switch (s) {
    case SoundStatus::Playing: return "playing";
    case SoundStatus::Paused: return "paused";
    case SoundStatus::Stopped: return "stopped";
    }
    return "?";
}

// The digits of %.9g for a float that is not a whole number and lies between 1e-4 and
// 1e9, where %.9g writes plain decimals: the float is m / 2^s exactly, so its nine
// significant digits are m * 10^k / 2^s rounded half to even (as printf rounds), in
// integers, with no loss. Returns null for a float outside that range.
#if defined(__SIZEOF_INT128__)
char* plainDecimals(char* p, float a) {
    std::uint32_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int exponent = static_cast<int>(bits >> 23 & 0xff);
    if (exponent == 0) return nullptr;  // too small to be written plainly
    const unsigned __int128 m = (bits & 0x7fffff) | 0x800000;
    const int s = 150 - exponent;  // a = m / 2^s, and s > 0 for a float that is not whole
    if (s <= 0 || s > 60) return nullptr;
    // x: the power of ten of the first digit after rounding, as %e would write it.
    int x = static_cast<int>(std::floor(std::log10(static_cast<double>(a))));
    std::uint64_t n = 0;
    for (int tries = 0;; ++tries) {
        if (x < -4 || x >= 9 || tries > 3) return nullptr;
        unsigned __int128 scaled = m;
        for (int k = 8 - x; k > 0; --k) scaled *= 10;
        unsigned __int128 q = scaled >> s;
        const unsigned __int128 r = scaled - (q << s), half = static_cast<unsigned __int128>(1) << (s - 1);
        if (r > half || (r == half && (q & 1) != 0)) ++q;
        n = static_cast<std::uint64_t>(q);
        if (n >= 1'000'000'000) ++x;
        else if (n < 100'000'000) --x;
        else break;
    }
    char digits[9];
    for (int i = 8; i >= 0; --i, n /= 10) digits[i] = static_cast<char>('0' + n % 10);
    int last = 8;
    while (last > 0 && digits[last] == '0') --last;
    if (x >= 0) {
        std::memcpy(p, digits, static_cast<std::size_t>(x + 1));
        p += x + 1;
        if (last > x) {
            *p++ = '.';
            std::memcpy(p, digits + x + 1, static_cast<std::size_t>(last - x));
            p += last - x;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = x + 1; i < 0; ++i) *p++ = '0';
        std::memcpy(p, digits, static_cast<std::size_t>(last + 1));
        p += last + 1;
    }
    return p;
}
#endif

}  // namespace

char* formatTraceNumber(char* p, float f) {
    if (!std::isfinite(f)) {
        std::memcpy(p, "null", 4);
        return p + 4;
    }
#if defined(__SIZEOF_INT128__)
    // The usual cases, without the general formatter: whole numbers below 1e9 are written
    // as integers, others in plain decimals.
    const float a = std::fabs(f);
    if (std::signbit(f)) *p = '-';
    char* const digits = p + (std::signbit(f) ? 1 : 0);
    if (a < 1e9f && a == std::trunc(a))
        return std::to_chars(digits, digits + kTraceNumberRoom - 1, static_cast<long>(a)).ptr;
    if (char* end = plainDecimals(digits, a)) return end;
#endif
#if defined(__cpp_lib_to_chars)
    return std::to_chars(p, p + kTraceNumberRoom, static_cast<double>(f), std::chars_format::general, 9).ptr;
#else
    // A C++ library without floating-point to_chars (Emscripten's): the same digits.
    return p + std::snprintf(p, kTraceNumberRoom, "%.9g", static_cast<double>(f));
#endif
}

namespace {

// Writes one line straight into the end of `out`: the string is grown ahead of the
// writing and cut to the line's length when the writer is done, so that each piece is a
// copy into memory already there, with no check of the string's capacity per character.
class TraceWriter {
public:
    TraceWriter(std::string& out, const FrameOutput& output, SoundStatus music)
        : out_(out), used_(out.size()), output_(output), music_(music) {
        out_.resize(used_ + kLineRoom);
    }
    ~TraceWriter() { out_.resize(used_); }
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void begin(const char* name) { open(name, '{'); }
    void end() { close('}'); }
    void beginList(const char* name) { open(name, '['); }
    void endList() { close(']'); }
    void field(const char* name, bool b) {
        key(name);
        put(b ? std::string_view("true") : std::string_view("false"));
    }
    void field(const char* name, float f) {
        key(name);
        number(f);
    }
    void field(const char* name, int v) {
        key(name);
        integer(v);
    }
    void field(const char* name, unsigned v) {
        key(name);
        integer(v);
    }
    void field(const char* name, std::uint8_t v) {
        key(name);
        integer(int{v});
    }
    template <typename T>
    void hidden(const char*, const T&) {}
    void screen(const char* name, const GameState& s) {
        key(name);
        quoted(screenName(shownScreen(s)));
    }
    void event(const char* name, const Event& e) {
        key(name);
        if (const char* n = eventName(e.type)) quoted(n);
        else put("null");
    }
    void view(const char* name, const View& v) {
        key(name);
        put('[');
        number(v.centerX);
        put(',');
        number(v.centerY);
        put(',');
        number(v.halfWidth);
        put(',');
        number(v.halfHeight);
        put(']');
    }
    void sprite(const Sprite& s, Angle angle) {
        if (angle == Angle::Traced) field("angle", s.angle);
        key("cell");
        put('[');
        integer(s.cell.left);
        put(',');
        integer(s.cell.top);
        put(']');
    }
    void line(const char* name, Line l) {
        key(name);
        quoted(lineText(l));
    }
    void color(const char* name, Color c) {
        key(name);
        put('[');
        integer(c.r);
        put(',');
        integer(c.g);
        put(',');
        integer(c.b);
        put(',');
        integer(c.a);
        put(']');
    }
    void frameOutput() {
        key("sounds");
        put('[');
        bool firstSound = true;
        for (const SoundCommand& c : output_) {
            // The sounds started, in order; the music has its own field.
            if (c.action != SoundAction::Play || c.sound == SoundId::Music) continue;
            if (!firstSound) put(',');
            quoted(soundName(c.sound));
            firstSound = false;
        }
        put(']');
        key("music");
        quoted(statusName(music_));
    }
    void tiles(const char* name, const TileMap& m) {
        int solid = 0;
        for (const Tile& t : m.tiles) solid += t.solid ? 1 : 0;
        key(name);
        integer(solid);
    }

    // Before a value: the comma, and the key unless inside a list.
    // An object or a list: its key (none inside a list), its bracket, and no comma before
    // its first member.
    void open(const char* name, char bracket) {
        key(name);
        put(bracket);
        first_ = true;
    }
    void close(char bracket) {
        put(bracket);
        first_ = false;
    }
    void key(const char* name) {
        if (!first_) put(',');
        first_ = false;
        if (!name) return;
        const std::size_t n = std::strlen(name);
        char* p = room(n + 3);
        *p++ = '"';
        std::memcpy(p, name, n);
        p[n] = '"';
        p[n + 1] = ':';
        used_ += n + 3;
    }
    template <typename T>
    void integer(T v) {
        char* p = room(kTraceNumberRoom);
        used_ = static_cast<std::size_t>(std::to_chars(p, p + kTraceNumberRoom, v).ptr - out_.data());
    }
    void number(float f) {
        char* p = room(kTraceNumberRoom);
        used_ = static_cast<std::size_t>(formatTraceNumber(p, f) - out_.data());
    }
    void quoted(std::string_view s) {
        char* p = room(s.size() * 6 + 2);  // each character at most \u00XX
        char* const start = p;
        *p++ = '"';
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                *p++ = '\\';
                *p++ = ch;
            } else if (c == '\n') {
                *p++ = '\\';
                *p++ = 'n';
            } else if (c < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                std::memcpy(p, escape, sizeof escape);
                p += sizeof escape;
            } else {
                *p++ = ch;
            }
        }
        *p++ = '"';
        used_ += static_cast<std::size_t>(p - start);
    }
    void put(char c) {
        *room(1) = c;
        ++used_;
    }
    void put(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        used_ += s.size();
    }

private:
    static constexpr std::size_t kLineRoom = 2048;  // a whole line, as a rule

    // Where the next `n` characters go: the string grows when they would not fit.
    char* room(std::size_t n) {
        if (out_.size() - used_ < n) out_.resize(std::max(out_.size() * 2, used_ + n));
        return out_.data() + used_;
    }

    std::string& out_;
    std::size_t used_;  // the string's length so far; beyond it, room not yet written
    const FrameOutput& output_;
    SoundStatus music_;
    bool first_ = true;
};

}  // namespace

void appendTraceLine(std::string& out, long frame, const GameState& state, const FrameOutput& output,
                     SoundStatus music) {
    TraceWriter w(out, output, music);
    w.put('{');
    w.key("frame");
    w.integer(frame);
    visitState(w, state);
    w.key("hash");
    char hex[16];
    const auto r = std::to_chars(hex, hex + sizeof hex, stateHash(state), 16);
    w.put('"');
    w.put(std::string_view("0000000000000000", static_cast<std::size_t>(hex + sizeof hex - r.ptr)));  // 16 digits
    w.put(std::string_view(hex, static_cast<std::size_t>(r.ptr - hex)));
    w.put('"');
    w.put('}');
}

}  // namespace quill
