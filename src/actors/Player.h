// Player.h — Vodiv, the one actor the keyboard drives.
//
// A plain record: the game reads and writes its fields directly. The frame loop calls
// applyKeys (before the interaction rules) and update (in every frame) once each.
#pragma once

#include "actors/Lines.h"
#include "actors/Motion.h"
#include "world/Drawing.h"

namespace quill {

// The three keys that move Vodiv, as held in this frame.
struct HeldKeys {
    bool left = false;
    bool right = false;
    bool space = false;
};

struct Player {
    // Vodiv's figures, in pixels and updates.
    static constexpr float kJumpImpulse = 4.6f;   // taken off vy when a jump starts
    static constexpr float kWalkPush = 0.125f;    // added to vx per frame an arrow is held
    static constexpr float kFriction = 0.1f;
    static constexpr float kSnap = 0.1f;          // below this |vx| stops
    static constexpr float kTopSpeed = 2.0f;      // |vx| never exceeds this after an update
    static constexpr float kWalkingSpeed = 0.15f; // faster than this shows the walking frames
    static constexpr int kWalkTicks = 12;         // a walking frame shows for 13 updates
    static constexpr int kStandTicks = 56;        // a standing frame shows for 57 updates

    float x = 0;
    float y = 0;
    float vx = 0;
    float vy = 0;
    Sprite sprite;            // opaque white, no image until play begins
    bool jumping = false;     // a jump is under way: no landing or ceiling since
    bool liftDone = true;     // the gravity-free first update of a jump is behind him
    bool facingLeft = false;  // he starts looking right, the way his cells are drawn
    int jumpFrames = 0;       // 0 while a jump is allowed
    int jumpFramesMax = kJumpFramesMax;  // what a ceiling hit writes into jumpFrames
    int animFrame = 0;        // row of the sheet's first column: 0..1 standing, 2..3 walking
    int animTicks = 0;
    Line speech = Line::Vodiv;

    // Called once per frame before the interaction rules (not during a fade or after
    // the ending): Space jumps, the arrows push and turn him.
    void applyKeys(const HeldKeys& keys);
    // The motion, collision and animation step, once per frame in every frame.
    void update(const TileMap& map);
    // At a level change: back to (0, 0) at rest; facing, cell and speech stay.
    void resetForLevel();
};

}  // namespace quill
