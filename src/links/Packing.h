// Packing.h — what the links pack their contents with: a range coder of binary decisions
// with adaptive probabilities, the models the links tell numbers with, and base64url.
// The level links (LevelLink.h) and the run links (record/RunLink.h) are made of these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill::packing {

// --- the range coder: binary decisions with adaptive probabilities -------------------------
//
// The classic range coder with 11-bit probabilities that move a 32nd of the way towards
// each bit seen, its carries held back in a cached byte. The encoder's very first byte is
// always 0 (the whole message lies below 1.0) and is not written; the decoder reads
// exactly the bytes the encoder wrote.

inline constexpr int kProbabilityBits = 11;
inline constexpr std::uint16_t kHalf = 1u << (kProbabilityBits - 1);
inline constexpr int kMoveBits = 5;
inline constexpr std::uint32_t kTop = 1u << 24;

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

// Any count from 0 up: its length in bits, then the bits below the leading one.
struct CountModel {
    BitTree<6> length;

    void put(Encoder& e, std::uint64_t n) {
        int bits = 0;
        while (bits < 64 && (n >> bits) != 0) ++bits;
        length.put(e, static_cast<unsigned>(bits));
        for (int i = bits - 2; i >= 0; --i) e.direct(static_cast<std::uint32_t>((n >> i) & 1u), 1);
    }
    std::uint64_t get(Decoder& d) {
        const int bits = static_cast<int>(length.get(d));
        if (bits == 0) return 0;
        std::uint64_t n = 1;
        for (int i = bits - 2; i >= 0; --i) n = n << 1 | d.direct(1);
        return n;
    }
};

// 64 bits as they are (a hash, a double's bits).
inline void put64(Encoder& e, std::uint64_t v) {
    e.direct(static_cast<std::uint32_t>(v >> 32), 32);
    e.direct(static_cast<std::uint32_t>(v), 32);
}
inline std::uint64_t get64(Decoder& d) {
    const std::uint64_t high = d.direct(32);
    return high << 32 | d.direct(32);
}

// --- base64url -------------------------------------------------------------------------------

inline constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

inline std::string toBase64(const std::vector<std::uint8_t>& bytes) {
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
inline std::vector<std::uint8_t> fromBase64(std::string_view text, bool& cleanEnd) {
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


// A packed message as a link's bytes: the packed bytes' count first (7 bits a byte, the
// high bit for "more"), so that a text cut short is told from one that was changed, then
// the bytes.
inline std::vector<std::uint8_t> framed(const std::vector<std::uint8_t>& packed) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t n = packed.size();; n >>= 7) {
        bytes.push_back(static_cast<std::uint8_t>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
        if (n < 0x80) break;
    }
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return bytes;
}

enum class Unframed { Whole, CutShort, Changed, BadCharacter };

// The packed bytes of a link's text after its version character: the count checked
// against what is there.
inline Unframed unframe(std::string_view text, std::vector<std::uint8_t>& packed) {
    if (text.find_first_not_of(kAlphabet) != std::string_view::npos) return Unframed::BadCharacter;
    bool cleanEnd = false;
    std::vector<std::uint8_t> bytes = fromBase64(text, cleanEnd);
    std::size_t declared = 0, at = 0;
    for (int shift = 0;; shift += 7) {
        if (at >= bytes.size()) return Unframed::CutShort;
        if (shift > 21) return Unframed::Changed;
        declared |= static_cast<std::size_t>(bytes[at] & 0x7F) << shift;
        if ((bytes[at++] & 0x80) == 0) break;
    }
    if (bytes.size() - at < declared) return Unframed::CutShort;
    if (bytes.size() - at > declared || !cleanEnd) return Unframed::Changed;
    packed.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return Unframed::Whole;
}

}  // namespace quill::packing
