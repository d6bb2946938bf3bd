// Paint.h — the little painting kit of the asset generator: an RGBA canvas over an
// sf::Image, pixel-art stamps written as text rows with a palette, and a deterministic
// hash noise (no random numbers, so every run paints the same bytes).
#pragma once

#include <SFML/Graphics/Image.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace quillassets {

// Deterministic noise in [0, 1) for a pixel and a seed.
inline float noise(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 65536.0f;
}

inline sf::Color shade(sf::Color c, int delta) {
    const auto clamp = [](int v) { return static_cast<sf::Uint8>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return sf::Color(clamp(c.r + delta), clamp(c.g + delta), clamp(c.b + delta), c.a);
}

// Text rows of a picture: one character a pixel; '.' and ' ' leave the pixel as it is.
using Art = std::vector<std::string>;
using Palette = std::map<char, sf::Color>;

// A 32 x 32 cell of the sheet (or any rectangle) to paint in, with its own origin.
class Canvas {
public:
    Canvas(sf::Image& image, int left, int top) : image_(image), left_(left), top_(top) {}

    void set(int x, int y, sf::Color c) {
        const int px = left_ + x, py = top_ + y;
        if (x < 0 || y < 0 || x >= 32 || y >= 32) return;
        if (px < 0 || py < 0 || px >= static_cast<int>(image_.getSize().x) ||
            py >= static_cast<int>(image_.getSize().y))
            return;
        image_.setPixel(static_cast<unsigned>(px), static_cast<unsigned>(py), c);
    }
    sf::Color get(int x, int y) const {
        if (x < 0 || y < 0 || x >= 32 || y >= 32) return sf::Color::Transparent;
        return image_.getPixel(static_cast<unsigned>(left_ + x), static_cast<unsigned>(top_ + y));
    }
    void fill(int x, int y, int w, int h, sf::Color c) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) set(x + i, y + j, c);
    }
    // Paints `art` with its top-left at (x, y); mirrored flips it left to right.
    void stamp(int x, int y, const Art& art, const Palette& palette, bool mirrored = false) {
        for (std::size_t j = 0; j < art.size(); ++j) {
            const std::string& row = art[j];
            for (std::size_t i = 0; i < row.size(); ++i) {
                const char ch = row[i];
                if (ch == '.' || ch == ' ') continue;
                const auto it = palette.find(ch);
                if (it == palette.end()) continue;
                const int dx = mirrored ? static_cast<int>(row.size()) - 1 - static_cast<int>(i)
                                        : static_cast<int>(i);
                set(x + dx, y + static_cast<int>(j), it->second);
            }
        }
    }
    // Draws a one-pixel outline of `c` around every painted pixel that borders a clear one.
    void outline(sf::Color c) {
        std::vector<bool> painted(32 * 32);
        const auto at = [](int x, int y) { return static_cast<std::size_t>(y * 32 + x); };
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) painted[at(x, y)] = get(x, y).a != 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (painted[at(x, y)]) continue;
                const bool n = (x > 0 && painted[at(x - 1, y)]) || (x < 31 && painted[at(x + 1, y)]) ||
                               (y > 0 && painted[at(x, y - 1)]) || (y < 31 && painted[at(x, y + 1)]);
                if (n) set(x, y, c);
            }
    }

private:
    sf::Image& image_;
    int left_, top_;
};

}  // namespace quillassets
