// Motion.h — small pieces of the fixed-step motion that every actor shares.
//
// Each actor keeps its own update, with its own constants, so that it reads against its
// own rules; only the two steps that are word for word the same live here.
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

}  // namespace quill
