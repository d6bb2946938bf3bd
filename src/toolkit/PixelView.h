// PixelView.h — where the camera's view lands on the window's pixels, the same on every
// platform that draws: the SFML window and the page's canvas.
//
// The view's corner is put on a whole window pixel (at most a quarter of a level pixel
// away in the 2x view). Between pixels, the crisp drawing of the sheet picks texels of the
// neighbouring cell along tile edges: while the camera follows Vodiv by fractions of a
// pixel, bright seams flicker across the room. Text is drawn at its size on screen and on
// whole window pixels, so that size-9 text in the 2x view is crisp 18-pixel text rather
// than a blurred 9.
#pragma once

#include <cmath>

#include "game/Picture.h"

namespace quill {

struct PixelView {
    float left = 0, top = 0;        // the level point at the window's top-left corner
    float scaleX = 1, scaleY = 1;   // window pixels per level pixel

    // Window pixel of a level point.
    float windowX(float x) const { return (x - left) * scaleX; }
    float windowY(float y) const { return (y - top) * scaleY; }
};

inline PixelView pixelView(const View& view, unsigned windowWidth, unsigned windowHeight) {
    const float unitX = windowWidth > 0 ? 2 * view.halfWidth / static_cast<float>(windowWidth) : 1.0f;
    const float unitY = windowHeight > 0 ? 2 * view.halfHeight / static_cast<float>(windowHeight) : 1.0f;
    PixelView p;
    p.left = std::round((view.centerX - view.halfWidth) / unitX) * unitX;
    p.top = std::round((view.centerY - view.halfHeight) / unitY) * unitY;
    p.scaleX = 1 / unitX;
    p.scaleY = 1 / unitY;
    return p;
}

// A text placed on whole window pixels at its on-screen character size (0: too small to
// draw). The text's own top-left corner is in level units; the view need not be rounded.
struct PixelText {
    float x = 0, y = 0;       // window pixels
    unsigned size = 0;        // character size in window pixels
    float stretchY = 1;       // vertical scale when the view is not square to the window
};

inline PixelText pixelText(const DrawText& text, const View& view, unsigned windowWidth,
                           unsigned windowHeight) {
    const float scaleX = static_cast<float>(windowWidth) / (2 * view.halfWidth);
    const float scaleY = static_cast<float>(windowHeight) / (2 * view.halfHeight);
    const float left = view.centerX - view.halfWidth, top = view.centerY - view.halfHeight;
    PixelText p;
    p.size = static_cast<unsigned>(std::lround(static_cast<float>(text.size) * scaleX));
    p.stretchY = scaleY / scaleX;
    p.x = std::round((text.x - left) * scaleX);
    p.y = std::round((text.y - top) * scaleY);
    return p;
}

}  // namespace quill
