// Character.h — the stranger (types 0..4) and the cat (type 5): figures that stand in
// the room, fall, slide to a stop after a push and play a two-frame standing animation.
#pragma once

#include "actors/Lines.h"
#include "actors/Motion.h"
#include "world/Drawing.h"
#include "world/SheetLayout.h"

namespace quill {

// A Character's type: the stranger's comes from the level file (any other number shows
// as the cat), the cat's is its own.
enum CharacterType : int {
    kLadyType = 0,       // needs help crossing the street
    kInsurerType = 1,    // sells life insurance; a frozen cell of its own when the valve turns
    kShowOffType = 2,
    kAuntType = 3,
    kDeliveryClerkType = 4,
    kStrangerTypeCount = 5,  // stranger types are 0 .. 4
    kCatType = 5,
};

struct Character {
    static constexpr float kFriction = 0.05f;
    static constexpr float kSnap = 0.15f;   // below this |vx| stops; there is no speed limit
    static constexpr int kStandTicks = 56;  // each of the two frames shows for 57 updates

    int animFrame = 0;       // 0: the base cell, 1: the cell 32 px below it
    int animTicks = 0;
    int type = 0;            // stranger 0..4, cat 5
    float x = 0;
    float y = 0;
    float vx = 0;
    float vy = 0;
    Sprite sprite;           // opaque white, no image until set up
    bool jumping = false;    // never set for a Character
    // The cell stands still: set up in the air, and set by the turning item, until the
    // next landing (the trace calls it "liftDone", after Vodiv's field in its place).
    bool cellFrozen = true;
    bool animated = true;
    int jumpFrames = 0;
    int jumpFramesMax = kJumpFramesMax;
    float cellLeft = 0;      // base cell of the animation on the sheet
    float cellTop = 0;
    Line speech = Line::Unset;

    // Shows the cell (left, top) of `image`; the animation's base cell stays.
    void setCell(ImageId image, int left, int top) { sprite.setCell(image, left, top); }
    void setCell(ImageId image, sheet::Cell cell) { sprite.setCell(image, cell.left, cell.top); }
    // Places the Character 2 px above (x, y) and dresses it by type (any type outside
    // 0..4 is the cat). Resets every motion and animation field.
    void setup(int type, ImageId sheet, float x, float y);
    // Falls, slides and animates one step; only solid tiles stop it, not the room's edges.
    void update(const TileMap& map);
};

}  // namespace quill
