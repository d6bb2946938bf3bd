// Motion.h — small pieces of the fixed-step motion that every actor shares.
//
// Each actor keeps its own update, with its own constants and its own collision tests, so
// that it reads against its own rules; only the steps that are word for word the same for
// Vodiv and the Characters live here.
#pragma once

namespace quill {

constexpr float kGravity = 0.15f;    // added to vy in every update without a lift
constexpr float kFallLimit = 6.6f;   // vy never exceeds this; there is no limit upwards

// Horizontal friction: a speed below `snap` (either way) stops, any other loses
// `friction` towards zero.
inline void applyFriction(float& vx, float friction, float snap) {
    if (vx > 0) vx = vx < snap ? 0.0f : vx - friction;
    if (vx < 0) vx = vx > -snap ? 0.0f : vx + friction;
}

inline void applyFallLimit(float& vy) {
    if (vy > kFallLimit) vy = kFallLimit;
}

// Gravity, except in the first update of a jump, which lifts without it. `Body` is a
// Player or a Character (a Character never starts a jump, so it always falls); then the
// fall limit.
template <typename Body>
void applyGravityOrLift(Body& body) {
    if (body.jumping && !body.liftDone) {
        body.jumpFrames = body.jumpFrames + 1;
        body.liftDone = true;
    } else {
        body.vy = body.vy + kGravity;
    }
    applyFallLimit(body.vy);
}

// The vertical move hit something: undo it. Moving down is a landing, which allows the
// next jump; moving up is a ceiling, which bars it until the next landing.
template <typename Body>
void stopVerticalMove(Body& body) {
    if (body.vy == 0) return;
    body.jumpFrames = body.vy > 0 ? 0 : body.jumpFramesMax;
    body.y = body.y - body.vy;
    body.vy = 0;
    body.jumping = false;
    body.liftDone = false;
}

}  // namespace quill
