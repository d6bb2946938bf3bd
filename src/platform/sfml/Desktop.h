// Desktop.h — the game in the desktop window, from start-up to quit: the window gathers
// each frame's input (or the session's replay does), the game steps, the window plays its
// sounds and shows its picture, and the session records and traces what happened.
#pragma once

#include "toolkit/Assets.h"
#include "platform/sfml/SfmlPlatform.h"
#include "record/Racing.h"
#include "record/Session.h"

namespace quill {

// Runs the game on the level file whose numbers are `levels`, play beginning on the
// session's start level (2..5 as after a level change), until it quits, the replay runs
// out or a signal stops it. Start-up loads in the game's order: the clock first (the time
// spent loading counts against the title), then the window, the font, the sounds, the
// room's sheet, the actors' sheet. `racing` says what the racer sees beside the game: the
// timer, a ghost; a whole run that beats the best on these levels is kept (Racing.h).
void runDesktopGame(SfmlPlatform& window, Session& session, const AssetPaths& paths, const LevelNumbers& levels,
                    RacingOptions racing = {});

}  // namespace quill
