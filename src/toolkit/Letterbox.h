// Letterbox.h — where the game's 640 x 384 picture goes in a window of any size.
//
// The picture keeps its shape: it is drawn at the largest whole multiple of its size
// that fits the window (crisp pixels, every level pixel the same number of screen
// pixels), centred, with black bars around it. A window smaller than the picture gets
// the largest exact fit instead. Called by the SFML platform whenever the window's size
// changes; the game's own view of the room never changes.
#pragma once

#include <algorithm>
#include <cmath>

#include "world/Drawing.h"

namespace quill {

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PictureRect& p, const PictureRect& q) {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    }
};

inline PictureRect fitPicture(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    const int whole = std::min(windowWidth / kPictureWidth, windowHeight / kPictureHeight);
    int width = whole * kPictureWidth, height = whole * kPictureHeight;
    if (whole == 0) {
        const double scale = std::min(static_cast<double>(windowWidth) / kPictureWidth,
                                      static_cast<double>(windowHeight) / kPictureHeight);
        width = std::min(windowWidth, static_cast<int>(std::lround(kPictureWidth * scale)));
        height = std::min(windowHeight, static_cast<int>(std::lround(kPictureHeight * scale)));
    }
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

}  // namespace quill
