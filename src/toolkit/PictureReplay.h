// PictureReplay.h — drawing a frame's picture (game/Picture.h) on a surface of any size,
// the same way on every platform: the desktop window, the page's canvas, the screenshot
// tool and the previewer.
//
// The replay works out where each thing lands in the surface's pixels (PixelView.h: the
// view's corner on a whole pixel, text at its size on screen and on whole pixels) and
// hands it to the surface's Canvas, which only puts pixels down.
#pragma once

#include <string_view>

#include "game/Picture.h"

namespace quill {

// A surface to draw on, in its own pixels, (0, 0) at its top-left corner.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Fills the whole surface.
    virtual void clear(Color color) = 0;
    // A sheet cell with its top-left corner at (x, y), scaled, mirrored within its own
    // area (before the turn) and turned `angle` degrees counter-clockwise about (x, y).
    virtual void sprite(ImageId image, const CellRect& cell, float x, float y, float scaleX, float scaleY,
                        bool mirrored, float angle, Color color) = 0;
    // Text of character size `size` pixels, its top-left corner at (x, y), stretched
    // `stretchY` times in height (a view that is not square to the surface).
    virtual void text(std::string_view text, float x, float y, unsigned size, float stretchY, Color color) = 0;
    virtual void rect(float x, float y, float width, float height, Color color) = 0;
    // How wide `text` (one line) is at character size `size`, in the surface's pixels.
    virtual float textWidth(std::string_view text, unsigned size) const = 0;
};

// Clears `canvas` to the picture's colour and draws every item through the picture's
// view onto a surface of `width` x `height` pixels, then its panels over them, scaled from
// the picture's 640 x 384 pixels to the surface's. Sprites without an image and empty
// texts are left out.
void replayPicture(const Picture& picture, unsigned width, unsigned height, Canvas& canvas);
// One panel on its band, scaled from the picture's 640 pixels across to `width` (what
// replayPicture draws each of the picture's panels with; a front end's own panels too).
void replayPanel(const DrawPanel& panel, unsigned width, Canvas& canvas);

}  // namespace quill
