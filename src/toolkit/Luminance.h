// Luminance.h — how bright a colour is to the eye, as WCAG measures it: the relative
// luminance of an sRGB colour, the contrast ratio of two (the large captions must reach
// 7 : 1) and the colour a translucent one makes over another. The flash check over the
// game's frames (tests/support/FlashCheck.h) measures with the same numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "world/Drawing.h"

namespace quill {

// One sRGB channel (0..255) as linear light (0..1).
inline double linearChannel(std::uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// 0 for black, 1 for white.
inline double relativeLuminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0.2126 * linearChannel(r) + 0.7152 * linearChannel(g) + 0.0722 * linearChannel(b);
}
inline double relativeLuminance(Color c) { return relativeLuminance(c.r, c.g, c.b); }

// (L1 + 0.05) / (L2 + 0.05), the lighter over the darker: 1 to 21.
inline double contrastRatio(Color p, Color q) {
    const double a = relativeLuminance(p), b = relativeLuminance(q);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// `over` laid at its alpha on opaque `under`.
inline Color composite(Color over, Color under) {
    const auto mix = [&](std::uint8_t o, std::uint8_t u) {
        return static_cast<std::uint8_t>(std::lround((o * over.a + u * (255 - over.a)) / 255.0));
    };
    return Color{mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 255};
}

}  // namespace quill
