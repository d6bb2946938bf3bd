// Player.cpp — Vodiv's keys, motion step and animation.
#include "actors/Player.h"

#include "actors/Motion.h"
#include "world/TileMap.h"

namespace quill {

void Player::applyKeys(const HeldKeys& keys) {
    if (keys.space && jumpFrames == 0 && !jumping) {
        jumping = true;
        vy = vy - kJumpImpulse;
    }
    if (keys.right) {
        facingLeft = false;
        vx = vx + kWalkPush;
    }
    if (keys.left) {
        facingLeft = true;
        vx = vx - kWalkPush;
    }
}

void Player::update(const TileMap& map) {
    // Friction, then the speed limit (in the order: right side, then left side).
    if (vx > 0) vx = vx < kSnap ? 0.0f : vx - kFriction;
    if (vx > kTopSpeed) vx = kTopSpeed;
    if (vx < 0) vx = vx > -kSnap ? 0.0f : vx + kFriction;
    if (vx < -kTopSpeed) vx = -kTopSpeed;

    // The horizontal move, undone against a solid tile or the room's edge.
    x = x + vx;
    if (blockedInRoom(map, x, y)) {
        x = x - vx;
        vx = 0;
    }

    // Gravity, except in the first update of a jump, which lifts without it; the fall limit.
    if (jumping && !liftDone) {
        jumpFrames = jumpFrames + 1;
        liftDone = true;
    } else {
        vy = vy + kGravity;
    }
    applyFallLimit(vy);

    // The vertical move: a landing, or a ceiling hit that bars the next jump. Either way
    // the next jump's lift is ahead of him again.
    y = y + vy;
    if (blockedInRoom(map, x, y) && undoVerticalMove(*this)) liftDone = false;

    // The animation: the frame on show is set before the counters move.
    const auto show = [this] { sprite.cell = {0, 32 * animFrame, 32, 32}; };
    if (vx > kWalkingSpeed || vx < -kWalkingSpeed) {
        show();
        if (++animTicks > kWalkTicks) {
            if (++animFrame > 3) animFrame = 2;
            animTicks = 0;
        }
    } else if (!jumping && !liftDone) {
        show();
        if (++animTicks > kStandTicks) {
            if (++animFrame > 1) animFrame = 0;
            animTicks = 0;
        }
    }
}

void Player::resetForLevel() {
    x = 0;
    y = 0;
    vx = 0;
    vy = 0;
    jumping = false;
    liftDone = true;
    jumpFrames = 0;
    jumpFramesMax = kJumpFramesMax;
    animFrame = 0;
    animTicks = 0;
}

}  // namespace quill
