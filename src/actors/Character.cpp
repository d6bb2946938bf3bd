// Character.cpp — set-up by type, and the Characters' motion and animation step.
#include "actors/Character.h"

#include <iterator>

#include "actors/Motion.h"
#include "world/TileMap.h"

namespace quill {
namespace {

struct Dress {
    Line speech;
    sheet::Figure figure;  // its cell, and whether it breathes (the standing animation)
};

// By type; the last row serves the cat (5) and every type outside 0..4.
constexpr Dress kDress[] = {
    {Line::Lady, sheet::kStrangers[kLadyType]},
    {Line::Insurer, sheet::kStrangers[kInsurerType]},
    {Line::ShowOff, sheet::kStrangers[kShowOffType]},
    {Line::Aunt, sheet::kStrangers[kAuntType]},
    {Line::DeliveryClerk, sheet::kStrangers[kDeliveryClerkType]},
    {Line::Cat, sheet::kCat},
};
static_assert(std::size(sheet::kStrangers) == kStrangerTypeCount, "a cell for every stranger type");

}  // namespace

void Character::setup(int newType, ImageId image, float newX, float newY) {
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
    const sheet::Cell base = dress.figure.base;
    cellLeft = static_cast<float>(base.left);
    cellTop = static_cast<float>(base.top);
    setCell(image, base);
    animated = dress.figure.breathes;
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
        const sheet::Cell base{static_cast<int>(cellLeft), static_cast<int>(cellTop)};
        sprite.cell = base.down(animFrame).rect();
        if (++animTicks > kStandTicks) {
            if (++animFrame > 1) animFrame = 0;
            animTicks = 0;
        }
    }
}

}  // namespace quill
