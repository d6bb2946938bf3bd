// Drawing.h — how the game's things look, as plain values: colours, cells of the sprite
// sheet and which copy of the sheet they come from, and the camera's view. The state
// keeps them (an actor's cell, the caption's colour, the view), and a frame's picture
// (game/Picture.h) is built from them. Plain numbers: no library of any platform here.
#pragma once

#include <cstdint>

namespace quill {

// The window's picture, 640 x 384 pixels (the room is the same size: world/TileMap.h),
// and the 32 x 32 cell that every tile and every picture on the sprite sheet fills.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 384;
constexpr int kCellSize = 32;

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color& p, const Color& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    }
    friend bool operator!=(const Color& p, const Color& q) { return !(p == q); }
};

// A rectangle of the sprite sheet in whole pixels.
struct CellRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const CellRect& p, const CellRect& q) {
        return p.left == q.left && p.top == q.top && p.width == q.width && p.height == q.height;
    }
};

// The two copies of the sprite sheet: the actors' and the room's own.
enum class ImageId : std::uint8_t { None, ActorSheet, TileSheet };

// What an actor shows: one cell of a copy of the sheet, turned `angle` degrees
// counter-clockwise about its top-left corner, kept in [0, 360). Where it shows it is
// the actor's own place; no image shows nothing.
struct Sprite {
    ImageId image = ImageId::None;
    CellRect cell;
    float angle = 0;

    // Shows the whole cell (left, top) of `sheet`.
    void setCell(ImageId sheet, int left, int top) {
        image = sheet;
        cell = {left, top, kCellSize, kCellSize};
    }
};

// The camera: which part of the level fills the window, by its centre and half size.
struct View {
    float centerX = 320, centerY = 192;
    float halfWidth = 320, halfHeight = 192;
};

}  // namespace quill
