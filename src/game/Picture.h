// Picture.h — what a frame shows, as a value: a list of things to draw, in order, in
// level coordinates, and the view they are drawn through.
//
// `drawPicture` builds it from the state after a step and the view that step's output
// names (FrameOutput::view), and changes nothing. The window, the page, the screenshot
// tool and the previewer draw it the same way (src/toolkit/PictureReplay.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameState.h"
#include "world/Drawing.h"

namespace quill {

// One cell of a copy of the sprite sheet at a level position. No image draws nothing.
struct DrawSprite {
    ImageId image = ImageId::None;
    CellRect cell;
    float x = 0, y = 0;      // the cell's top-left corner
    Color color;             // opaque white; a lower alpha draws it translucent
    bool mirrored = false;   // flipped horizontally within its own 32 x 32 area
    float angle = 0;         // degrees, counter-clockwise, about (x, y)
};

// A line (or several, split at '\n') of the game's one font.
struct DrawText {
    std::string_view text;   // one of the game's own lines (Lines.h)
    unsigned size = 9;       // character size in level units
    Color color;
    float x = 0, y = 0;      // the text's top-left corner
};

// A filled rectangle (the fade overlay).
struct DrawRect {
    float x = 0, y = 0, width = 0, height = 0;
    Color color{0, 0, 0, 0};
};

struct DrawItem {
    enum class Kind : std::uint8_t { Sprite, Text, Rect } kind = Kind::Sprite;
    DrawSprite sprite;
    DrawText text;
    DrawRect rect;
};

// Lines drawn over the picture in the picture's own pixels (640 x 384, whatever the view
// shows), on a band as wide as the widest line (or as wide as it says): what a front end
// shows beside the game (the racer's timer, large captions, the desktop's settings). The
// rules never make one.
struct DrawPanel {
    struct Line {
        std::string text;
        Color color;
    };
    float x = 0, y = 0;             // the band's top-left corner
    float width = 0;                // the band's width; 0: as wide as the widest line
    unsigned size = 18;             // character size
    float lineGap = 4;              // between one line's characters and the next's
    float padX = 6, padY = 3;       // from the band's edges to the text
    Color band{0, 0, 0, 170};
    std::vector<Line> lines;
};

struct Picture {
    View view;                          // the part of the level the window shows
    Color clear{0, 0, 0, 255};          // the colour behind everything
    std::vector<DrawItem> items;        // drawn in this order
    std::vector<DrawPanel> panels;      // then these, over everything

    void add(const DrawSprite& s) { items.push_back(DrawItem{DrawItem::Kind::Sprite, s, {}, {}}); }
    void add(const DrawText& t) { items.push_back(DrawItem{DrawItem::Kind::Text, {}, t, {}}); }
    void add(const DrawRect& r) { items.push_back(DrawItem{DrawItem::Kind::Rect, {}, {}, r}); }
};

// The picture of the frame just stepped, into `picture` (its list's room is reused):
// the title or intro text; or by the paused and finished flags a black frame, "PAUSED"
// and Vodiv, the ending's text, or the room with its actors, the caption and the fade.
void drawPicture(const GameState& state, const View& view, Picture& picture);
Picture drawPicture(const GameState& state, const View& view);

// An actor's cell at its place, as the picture draws it.
DrawSprite drawnAt(const Sprite& sprite, float x, float y);

}  // namespace quill
