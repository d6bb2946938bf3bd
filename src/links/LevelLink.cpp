// LevelLink.cpp — packing a level file's numbers into a link, and back.
#include "links/LevelLink.h"

#include <array>
#include <cstdint>
#include <vector>

#include "links/Packing.h"
#include "world/FileText.h"

namespace quill {
namespace {

using packing::BitTree;
using packing::Decoder;
using packing::Encoder;
using packing::IntegerModel;
using packing::kHalf;
using packing::Probability;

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

}  // namespace

void packLevelNumbers(packing::Encoder& e, const LevelNumbers& file) {
    const std::vector<std::int32_t>& v = file.values;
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
}

std::optional<LevelNumbers> unpackLevelNumbers(packing::Decoder& d, std::string& problem) {
    const auto changed = [&] {
        problem = "the link has been changed or broken (its numbers do not add up)";
        return std::nullopt;
    };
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
    if (d.overran() || sum != checksum(v)) return changed();
    return file;
}

std::optional<std::string> levelLink(const LevelNumbers& file) {
    if (file.values.size() > kMaxLinkNumbers) return std::nullopt;
    packing::Encoder e;
    packLevelNumbers(e, file);
    return std::string(1, kLevelLinkVersion) + packing::toBase64(packing::framed(e.finish()));
}

std::optional<LevelNumbers> readLevelLink(std::string_view text, std::string& problem) {
    if (text.empty()) {
        problem = "the text is empty";
        return std::nullopt;
    }
    if (text.size() > kMaxLevelLinkChars) {
        problem = "the text is longer than any level link (more than " + sizeText(kMaxLevelLinkChars) + ")";
        return std::nullopt;
    }
    if (text[0] != kLevelLinkVersion) {
        if (text[0] >= '2' && text[0] <= '9')
            problem = std::string("the link was made by a later version of the game (link format ") + text[0] + ")";
        else
            problem = "the text is not a level link (a link starts with its format, 1)";
        return std::nullopt;
    }
    std::vector<std::uint8_t> packed;
    switch (packing::unframe(text.substr(1), packed)) {
    case packing::Unframed::BadCharacter:
        problem = "the link holds a character that no level link has (only A-Z, a-z, 0-9, - and _)";
        return std::nullopt;
    case packing::Unframed::CutShort:
        problem = "the link is cut short";
        return std::nullopt;
    case packing::Unframed::Changed:
        problem = "the link has been changed or broken (its numbers do not add up)";
        return std::nullopt;
    case packing::Unframed::Whole:
        break;
    }
    packing::Decoder d(packed);
    std::optional<LevelNumbers> file = unpackLevelNumbers(d, problem);
    // The coder's last characters have slack: another text may decode to these same
    // numbers. Only the one levelLink makes is their link.
    if (file && (d.leftover() || levelLink(*file) != text)) {
        problem = "the link has been changed or broken (its numbers do not add up)";
        return std::nullopt;
    }
    return file;
}

}  // namespace quill
