// Character.cpp — set-up by type, and the Characters' motion and animation step.
#include "actors/Character.h"

#include "actors/Motion.h"
#include "world/TileMap.h"

namespace quill {
namespace {

struct Dress {
    Line speech;
    int cellLeft, cellTop;
    bool animated;
};

// By type; the last row serves the cat (5) and every type outside 0..4.
constexpr Dress kDress[] = {
    {Line::Lady, 128, 0, true},
    {Line::Insurer, 224, 0, true},
    {Line::CoolKid, 160, 64, true},
    {Line::OldFriend, 192, 64, true},
    {Line::Postman, 32, 96, false},
    {Line::Cat, 128, 96, false},
};

}  // namespace

void Character::setup(int newType, ImageId sheet, float newX, float newY) {
    x = newX;
    y = newY - kDropHeight;
    type = newType;
    animFrame = 0;
    animTicks = 0;
    jumping = false;
    cellFrozen = true;
    animated = true;
    vx = 0;
    vy = 0;
    jumpFramesMax = kJumpFramesMax;
    jumpFrames = 0;

    const Dress& dress = kDress[newType >= 0 && newType < kStrangerTypeCount ? newType : kCatType];
    speech = dress.speech;
    cellLeft = static_cast<float>(dress.cellLeft);
    cellTop = static_cast<float>(dress.cellTop);
    setCell(sheet, dress.cellLeft, dress.cellTop);
    animated = dress.animated;
}

void Character::update(const TileMap& map) {
    // Friction, and the horizontal move, undone only by a solid tile.
    applyFriction(vx, kFriction, kSnap);
    x = x + vx;
    if (map.touchesSolidTile(x, y)) {
        x = x - vx;
        vx = 0;
    }

    // Gravity (a Character never starts a jump, so it always falls); the fall limit.
    applyGravity(vy);

    // The vertical move, undone only by a solid tile; a landing lets the cell move again.
    y = y + vy;
    if (map.touchesSolidTile(x, y) && undoVerticalMove(*this)) cellFrozen = false;

    // The standing animation, on the ground only.
    if (!jumping && !cellFrozen && animated) {
        const int left = static_cast<int>(cellLeft);
        const int top = static_cast<int>(cellTop + 32.0f * static_cast<float>(animFrame));
        sprite.cell = {left, top, 32, 32};
        if (++animTicks > kStandTicks) {
            if (++animFrame > 1) animFrame = 0;
            animTicks = 0;
        }
    }
}

}  // namespace quill
