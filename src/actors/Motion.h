// Motion.h — small pieces of the fixed-step motion that every actor shares.
//
// Each actor keeps its own update, with its own constants and its own collision tests, so
// that it reads against its own rules; only the figures and steps that are word for word
// the same for two or more of Vodiv, the Characters and the props live here.
#pragma once

#include "world/TileMap.h"

namespace quill {

constexpr float kGravity = 0.15f;    // added to vy in every update without a lift
constexpr float kFallLimit = 6.6f;   // vy never exceeds this; there is no limit upwards
constexpr float kDropHeight = 2.0f;  // an actor is set up this far above its spot, and falls
constexpr int kJumpFramesMax = 6;    // what a ceiling hit writes into jumpFrames

// Vodiv and the props are stopped by solid tiles and by the room's edges (the Characters
// by solid tiles only).
inline bool blockedInRoom(const TileMap& map, float x, float y) {
    return map.touchesSolidTile(x, y) || isOutsideLevel(x, y);
}

// Horizontal friction: a speed below `snap` (either way) stops, any other loses
// `friction` towards zero.
inline void applyFriction(float& vx, float friction, float snap) {
    if (vx > 0) vx = vx < snap ? 0.0f : vx - friction;
    if (vx < 0) vx = vx > -snap ? 0.0f : vx + friction;
}

inline void applyFallLimit(float& vy) {
    if (vy > kFallLimit) vy = kFallLimit;
}

inline void applyGravity(float& vy) {
    vy = vy + kGravity;
    applyFallLimit(vy);
}

// The vertical move hit something: undo it. Moving down is a landing, which allows the
// next jump; moving up is a ceiling, which bars it until the next landing. `Body` is a
// Player or a Character. Returns false when there was no vertical move to undo (vy 0).
template <typename Body>
bool undoVerticalMove(Body& body) {
    if (body.vy == 0) return false;
    body.jumpFrames = body.vy > 0 ? 0 : body.jumpFramesMax;
    body.y = body.y - body.vy;
    body.vy = 0;
    body.jumping = false;
    return true;
}

}  // namespace quill
