// Rules.h — the numbers of the game's own rules (Rules.cpp, FrameLoop.cpp,
// LevelSetup.cpp) that the level tools reason with too: the solver, the soak and the
// checker read them here rather than keeping copies. The actors' own figures live with
// each actor (Player.h, Character.h, Prop.h, Motion.h).
#pragma once

#include <cstdint>

#include "world/TileMap.h"

namespace quill {

constexpr int kLastLevel = 5;  // the level file's five levels; after the last, the ending

// The turning item: while the action key is held it turns kTurnStep degrees clockwise
// on screen per frame, from 0 (so 357.5 after the first frame); the first frame its
// angle is below kTurnOpen opens the tile under it, the kTurnFrames-th frame held.
constexpr float kTurnStep = 2.5f;
constexpr float kTurnOpen = 280.0f;
constexpr int kTurnFrames = static_cast<int>((360.0f - kTurnOpen) / kTurnStep) + 1;

// The level-complete fade: fadeAlpha rises by kFadeStep a frame; the frame on which it
// would pass kFadeEnd advances the level instead (and sets it back to 0). So it holds at
// most kLastFadeAlpha, and the next level's first frame is the kFadeFrames-th after the
// goal marker was touched.
constexpr std::uint8_t kFadeStep = 4;
constexpr std::uint8_t kFadeEnd = 250;
constexpr int kLastFadeAlpha = kFadeEnd / kFadeStep * kFadeStep;
constexpr int kFadeFrames = kFadeEnd / kFadeStep + 1;

// Where the goal marker waits, hidden, until the item is used: on level 1, and on the
// later levels.
constexpr Position kFirstGoalSpot{608, 200};
constexpr Position kGoalSpot{576, 190};

}  // namespace quill
