// Player.cpp — Vodiv's keys, motion step and animation.
#include "actors/Player.h"

#include "actors/Motion.h"
#include "world/SheetLayout.h"
#include "world/TileMap.h"

namespace quill {
namespace {

constexpr float kJumpImpulse = 4.6f;
constexpr float kWalkPush = 0.125f;
constexpr float kFriction = 0.1f;
constexpr float kSnap = 0.1f;        // below this |vx| stops
constexpr float kMaxSpeed = 2.0f;    // each way
constexpr float kWalkingSpeed = 0.15f;  // faster than this shows the walking frames
constexpr int kWalkTicks = 12;       // a walking frame shows for 13 updates
constexpr int kStandTicks = 56;      // a standing frame shows for 57 updates

bool blocked(const TileMap& map, float x, float y) {
    return map.touchesSolidTile(x, y) || isOutsideLevel(x, y);
}

}  // namespace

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
    // 1. Friction, then the speed limit (in the order: right side, then left side).
    if (vx > 0) vx = vx < kSnap ? 0.0f : vx - kFriction;
    if (vx > kMaxSpeed) vx = kMaxSpeed;
    if (vx < 0) vx = vx > -kSnap ? 0.0f : vx + kFriction;
    if (vx < -kMaxSpeed) vx = -kMaxSpeed;

    // 2. Horizontal move, undone against a solid tile or the level's edge.
    x = x + vx;
    if (blocked(map, x, y)) {
        x = x - vx;
        vx = 0;
    }

    // 3-4. Gravity, except in the first update of a jump; the fall limit.
    applyGravityOrLift(*this);

    // 5. Vertical move: a landing, or a ceiling hit that bars the next jump.
    y = y + vy;
    if (blocked(map, x, y)) stopVerticalMove(*this);

    // 6. Animation: the frame on show is set before the counters move.
    const auto show = [this] { sprite.cell = sheet::vodivFrame(animFrame).rect(); };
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
    jumpFramesMax = 6;
    animFrame = 0;
    animTicks = 0;
}

}  // namespace quill
