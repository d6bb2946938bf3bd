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

// The picture with a band `bandHeight` picture pixels high below it (the desktop's large
// captions), the two scaled together as one block of 640 x (384 + bandHeight) and placed
// as the picture alone is; the band's place goes into `band`.
inline PictureRect fitPicture(int windowWidth, int windowHeight, int bandHeight, PictureRect* band) {
    if (band != nullptr) *band = {};
    const int blockHeight = kPictureHeight + std::max(bandHeight, 0);
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    const int whole = std::min(windowWidth / kPictureWidth, windowHeight / blockHeight);
    int width = whole * kPictureWidth, height = whole * blockHeight;
    double scale = whole;
    if (whole == 0) {
        scale = std::min(static_cast<double>(windowWidth) / kPictureWidth,
                         static_cast<double>(windowHeight) / blockHeight);
        width = std::min(windowWidth, static_cast<int>(std::lround(kPictureWidth * scale)));
        height = std::min(windowHeight, static_cast<int>(std::lround(blockHeight * scale)));
    }
    const int x = (windowWidth - width) / 2, y = (windowHeight - height) / 2;
    const int pictureHeight = bandHeight > 0 ? static_cast<int>(std::lround(kPictureHeight * scale)) : height;
    if (band != nullptr && bandHeight > 0) *band = {x, y + pictureHeight, width, height - pictureHeight};
    return {x, y, width, pictureHeight};
}

inline PictureRect fitPicture(int windowWidth, int windowHeight) {
    return fitPicture(windowWidth, windowHeight, 0, nullptr);
}

}  // namespace quill
