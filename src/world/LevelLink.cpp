// LevelLink.cpp — packing a level file's numbers into a link, and back.
#include "world/LevelLink.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quill {
namespace {

// --- the range coder: binary decisions with adaptive probabilities -------------------------
//
// The classic range coder with 11-bit probabilities that move a 32nd of the way towards
// each bit seen, its carries held back in a cached byte. The encoder's very first byte is
// always 0 (the whole message lies below 1.0) and is not written; the decoder reads
// exactly the bytes the encoder wrote.

constexpr int kProbabilityBits = 11;
constexpr std::uint16_t kHalf = 1u << (kProbabilityBits - 1);
constexpr int kMoveBits = 5;
constexpr std::uint32_t kTop = 1u << 24;

using Probability = std::uint16_t;

class Encoder {
public:
    void bit(Probability& p, unsigned b) {
        const std::uint32_t bound = (range_ >> kProbabilityBits) * p;
        if (b == 0) {
            range_ = bound;
            p = static_cast<Probability>(p + (((1u << kProbabilityBits) - p) >> kMoveBits));
        } else {
            low_ += bound;
            range_ -= bound;
            p = static_cast<Probability>(p - (p >> kMoveBits));
        }
        normalise();
    }
    // `count` bits of `value`, highest first, each as likely 0 as 1.
    void direct(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            range_ >>= 1;
            if ((value >> i) & 1u) low_ += range_;
            normalise();
        }
    }
    std::vector<std::uint8_t> finish() {
        for (int i = 0; i < 5; ++i) shiftLow();
        return std::move(out_);
    }

private:
    void normalise() {
        while (range_ < kTop) {
            range_ <<= 8;
            shiftLow();
        }
    }
    void shiftLow() {
        if (low_ < 0xFF000000ull || low_ > 0xFFFFFFFFull) {
            const auto carry = static_cast<std::uint8_t>(low_ >> 32);
            if (!first_) out_.push_back(static_cast<std::uint8_t>(cache_ + carry));
            first_ = false;
            for (; pending_ > 0; --pending_) out_.push_back(static_cast<std::uint8_t>(0xFF + carry));
            cache_ = static_cast<std::uint8_t>(low_ >> 24);
        } else {
            ++pending_;
        }
        low_ = (low_ & 0x00FFFFFFull) << 8;
    }

    std::uint64_t low_ = 0;
    std::uint32_t range_ = 0xFFFFFFFFu;
    std::uint8_t cache_ = 0;
    std::size_t pending_ = 0;
    bool first_ = true;
    std::vector<std::uint8_t> out_;
};

class Decoder {
public:
    explicit Decoder(const std::vector<std::uint8_t>& in) : in_(in) {
        for (int i = 0; i < 4; ++i) code_ = code_ << 8 | next();
    }
    unsigned bit(Probability& p) {
        const std::uint32_t bound = (range_ >> kProbabilityBits) * p;
        unsigned b;
        if (code_ < bound) {
            range_ = bound;
            p = static_cast<Probability>(p + (((1u << kProbabilityBits) - p) >> kMoveBits));
            b = 0;
        } else {
            code_ -= bound;
            range_ -= bound;
            p = static_cast<Probability>(p - (p >> kMoveBits));
            b = 1;
        }
        normalise();
        return b;
    }
    std::uint32_t direct(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            range_ >>= 1;
            unsigned b = 0;
            if (code_ >= range_) {
                code_ -= range_;
                b = 1;
            }
            value = value << 1 | b;
            normalise();
        }
        return value;
    }
    // Whether the decoding wanted more bytes than there were (the text was cut short).
    bool overran() const { return overran_; }
    // Whether bytes are left after the decoding's end.
    bool leftover() const { return next_ < in_.size(); }

private:
    void normalise() {
        while (range_ < kTop) {
            range_ <<= 8;
            code_ = code_ << 8 | next();
        }
    }
    std::uint32_t next() {
        if (next_ >= in_.size()) {
            overran_ = true;
            return 0;
        }
        return in_[next_++];
    }

    const std::vector<std::uint8_t>& in_;
    std::size_t next_ = 0;
    std::uint32_t code_ = 0;
    std::uint32_t range_ = 0xFFFFFFFFu;
    bool overran_ = false;
};

// --- what the numbers are told with --------------------------------------------------------

// A number of up to `Bits` bits, told bit by bit down a tree of adaptive probabilities.
template <int Bits>
struct BitTree {
    std::array<Probability, 1u << Bits> p;
    BitTree() { p.fill(kHalf); }

    void put(Encoder& e, unsigned value) {
        unsigned node = 1;
        for (int i = Bits - 1; i >= 0; --i) {
            const unsigned b = (value >> i) & 1u;
            e.bit(p[node], b);
            node = node << 1 | b;
        }
    }
    unsigned get(Decoder& d) {
        unsigned node = 1;
        for (int i = 0; i < Bits; ++i) node = node << 1 | d.bit(p[node]);
        return node - (1u << Bits);
    }
};

// Any 32-bit integer: small ones (0 .. 30) through a tree of their own, every other one
// after an escape as its zigzag code: its length, then its bits.
struct IntegerModel {
    static constexpr unsigned kEscape = 31;
    BitTree<5> small;
    BitTree<5> length;

    void put(Encoder& e, std::int32_t v) {
        if (v >= 0 && static_cast<unsigned>(v) < kEscape) {
            small.put(e, static_cast<unsigned>(v));
            return;
        }
        small.put(e, kEscape);
        const std::uint32_t z = zigzag(v);
        const int n = significantBits(z);  // 1 .. 32
        length.put(e, static_cast<unsigned>(n - 1));
        e.direct(z, n);
    }
    std::int32_t get(Decoder& d) {
        const unsigned v = small.get(d);
        if (v != kEscape) return static_cast<std::int32_t>(v);
        const int n = static_cast<int>(length.get(d)) + 1;
        return unzigzag(d.direct(n));
    }

    static std::uint32_t zigzag(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        return v < 0 ? ~(u << 1) : u << 1;
    }
    static std::int32_t unzigzag(std::uint32_t z) {
        const std::uint32_t u = (z & 1u) ? ~(z >> 1) : z >> 1;
        return static_cast<std::int32_t>(u);
    }
    static int significantBits(std::uint32_t z) {
        int n = 1;
        while (n < 32 && (z >> n) != 0) ++n;
        return n;
    }
};

// Everything the numbers of one link are told with: the count, each header field's own
// model, and for tiles whether they repeat the tile to the left or above, else the code.
struct Models {
    IntegerModel header[kLevelHeaderValues];
    IntegerModel tile;
    Probability sameAsLeft[3] = {kHalf, kHalf, kHalf};  // by what lies above: none, the same, other
    Probability sameAsAbove[2] = {kHalf, kHalf};        // by whether there was a tile to the left
    BitTree<5> countLength;
};

// Where number i stands: its place in its level's block.
struct Place {
    int headerField = -1;  // 0 .. 8 in the header, -1 for a tile
    int column = 0, row = 0;
};
Place placeOf(std::size_t i) {
    const int inBlock = static_cast<int>(i % kLevelBlockValues);
    if (inBlock < kLevelHeaderValues) return {inBlock, 0, 0};
    const int tile = inBlock - kLevelHeaderValues;
    return {-1, tile % kGridColumns, tile / kGridColumns};
}

// The tile to the left of tile i and the one above it, where there are such tiles.
struct Neighbours {
    bool hasLeft = false, hasAbove = false;
    std::int32_t left = 0, above = 0;
};
Neighbours neighboursOf(const std::vector<std::int32_t>& v, std::size_t i, const Place& at) {
    Neighbours n;
    if (at.column > 0) {
        n.hasLeft = true;
        n.left = v[i - 1];
    }
    if (at.row > 0) {
        n.hasAbove = true;
        n.above = v[i - static_cast<std::size_t>(kGridColumns)];
    }
    return n;
}

int aboveContext(const Neighbours& n) { return !n.hasAbove ? 0 : n.above == n.left ? 1 : 2; }
// "The same as above" is asked only when it could say something new.
bool asksAbove(const Neighbours& n) { return n.hasAbove && (!n.hasLeft || n.above != n.left); }

// A checksum of the numbers (FNV-1a over their 32 bits), so that a changed text is refused.
std::uint32_t checksum(const std::vector<std::int32_t>& values) {
    std::uint32_t h = 2166136261u;
    for (const std::int32_t v : values) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= (u >> shift) & 0xFFu;
            h *= 16777619u;
        }
    }
    return h;
}

// --- base64url -------------------------------------------------------------------------------

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string toBase64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const std::uint8_t b : bytes) {
        buffer = buffer << 8 | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(buffer >> bits) & 63u];
        }
    }
    if (bits > 0) out += kAlphabet[(buffer << (6 - bits)) & 63u];
    return out;
}

// The bytes of base64url text (every character already checked to be of the alphabet);
// `cleanEnd` says whether the last character's spare bits are the padding an encoder
// leaves (fewer than 6, all 0).
std::vector<std::uint8_t> fromBase64(std::string_view text, bool& cleanEnd) {
    std::vector<std::uint8_t> out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const std::size_t v = kAlphabet.find(c);
        buffer = buffer << 6 | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(buffer >> bits));
        }
    }
    cleanEnd = bits < 6 && (buffer & ((1u << bits) - 1)) == 0;
    return out;
}

}  // namespace

std::optional<std::string> levelLink(const LevelNumbers& file) {
    const std::vector<std::int32_t>& v = file.values;
    if (v.size() > kMaxLinkNumbers) return std::nullopt;
    Encoder e;
    Models m;
    // The count: its length in bits, then the bits below the leading one.
    const auto count = static_cast<std::uint32_t>(v.size());
    const int length = count == 0 ? 0 : IntegerModel::significantBits(count);
    m.countLength.put(e, static_cast<unsigned>(length));
    if (length > 1) e.direct(count, length - 1);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Place at = placeOf(i);
        if (at.headerField >= 0) {
            m.header[at.headerField].put(e, v[i]);
            continue;
        }
        const Neighbours n = neighboursOf(v, i, at);
        if (n.hasLeft) {
            const bool same = v[i] == n.left;
            e.bit(m.sameAsLeft[aboveContext(n)], same ? 1 : 0);
            if (same) continue;
        }
        if (asksAbove(n)) {
            const bool same = v[i] == n.above;
            e.bit(m.sameAsAbove[n.hasLeft ? 1 : 0], same ? 1 : 0);
            if (same) continue;
        }
        m.tile.put(e, v[i]);
    }
    e.direct(checksum(v), 32);
    // The packed bytes' count goes first (7 bits a byte, the high bit for "more"), so that
    // a text cut short is told from one that was changed.
    const std::vector<std::uint8_t> packed = e.finish();
    std::vector<std::uint8_t> bytes;
    for (std::size_t n = packed.size();; n >>= 7) {
        bytes.push_back(static_cast<std::uint8_t>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
        if (n < 0x80) break;
    }
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return std::string(1, kLevelLinkVersion) + toBase64(bytes);
}

std::optional<LevelNumbers> readLevelLink(std::string_view text, std::string& problem) {
    if (text.empty()) {
        problem = "the text is empty";
        return std::nullopt;
    }
    if (text[0] != kLevelLinkVersion) {
        if (text[0] >= '2' && text[0] <= '9')
            problem = std::string("the link was made by a later version of the game (link format ") + text[0] + ")";
        else
            problem = "the text is not a level link (a link starts with its format, 1)";
        return std::nullopt;
    }
    if (text.find_first_not_of(kAlphabet, 1) != std::string_view::npos) {
        problem = "the link holds a character that no level link has (only A-Z, a-z, 0-9, - and _)";
        return std::nullopt;
    }
    bool cleanEnd = false;
    std::vector<std::uint8_t> bytes = fromBase64(text.substr(1), cleanEnd);
    const auto cutShort = [&] {
        problem = "the link is cut short";
        return std::nullopt;
    };
    const auto changed = [&] {
        problem = "the link has been changed or broken (its numbers do not add up)";
        return std::nullopt;
    };
    // The packed bytes' count, then the packed bytes: no fewer (cut short), no more.
    std::size_t declared = 0, at = 0;
    for (int shift = 0;; shift += 7) {
        if (at >= bytes.size()) return cutShort();
        if (shift > 21) return changed();
        declared |= static_cast<std::size_t>(bytes[at] & 0x7F) << shift;
        if ((bytes[at++] & 0x80) == 0) break;
    }
    if (bytes.size() - at < declared) return cutShort();
    if (bytes.size() - at > declared || !cleanEnd) return changed();
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    Decoder d(bytes);
    Models m;
    const int length = static_cast<int>(m.countLength.get(d));
    std::uint32_t count = 0;
    if (length > 0) count = (1u << (length - 1)) | (length > 1 ? d.direct(length - 1) : 0u);
    if (d.overran()) return changed();
    if (count > kMaxLinkNumbers) {
        problem = "the link claims " + std::to_string(count) + " numbers, more than a link holds";
        return std::nullopt;
    }
    LevelNumbers file;
    std::vector<std::int32_t>& v = file.values;
    for (std::size_t i = 0; i < count; ++i) {
        const Place at = placeOf(i);
        std::int32_t value = 0;
        if (at.headerField >= 0) {
            value = m.header[at.headerField].get(d);
        } else {
            const Neighbours n = neighboursOf(v, i, at);
            if (n.hasLeft && d.bit(m.sameAsLeft[aboveContext(n)])) value = n.left;
            else if (asksAbove(n) && d.bit(m.sameAsAbove[n.hasLeft ? 1 : 0])) value = n.above;
            else value = m.tile.get(d);
        }
        if (d.overran()) return changed();
        v.push_back(value);
    }
    const std::uint32_t sum = d.direct(32);
    if (d.overran() || sum != checksum(v) || d.leftover()) return changed();
    return file;
}

}  // namespace quill
