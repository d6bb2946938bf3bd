// StartUp.h — the one start-up, in the game's order, for every front end: the start-up
// clock first (the time spent loading counts against the title's four seconds), then the
// window, the font, the frame rate, the five sounds, the room's copy of the sprite sheet,
// the game itself (level 1 loaded, its actors placed, or the level play begins on), and
// the actors' copy of the sheet. The desktop window, the page, the simulator and the
// picture tools all start through here (FrameRunner::start, or startDevices for a front
// end that only draws).
#pragma once

#include <functional>
#include <string_view>

#include "game/Frame.h"
#include "game/Game.h"
#include "runner/Devices.h"
#include "toolkit/Assets.h"

namespace quill {

// Which game to start.
struct GameStart {
    LevelNumbers levels;
    int startLevel = 1;    // 1: level 1 as at start-up; 2..5: as after a level change
    bool screens = true;   // the title and intro first; false: play at once, as after a key
};

// The devices' part of start-up: how the window is to pace its frames, and whether
// sounds are loaded (a front end that only draws plays none).
struct DeviceStart {
    std::string_view title = kWindowTitle;
    unsigned frameRate = kFrameRate;  // 0: no pacing
    bool sounds = true;
};

// Readies `devices` in the game's order; `makeGame` runs between the room's sheet and the
// actors' (where the game itself starts up), when given.
void startDevices(Devices& devices, const AssetPaths& paths, const DeviceStart& options,
                  const std::function<void()>& makeGame = {});

// Starts `game` up on `start`'s levels at its start level, in its turn of the devices'
// start-up (startDevices' makeGame). Without screens, what skipping them asks of the
// sounds is sent to the devices, and returned (its view is the first picture's).
FrameOutput startGame(Game& game, const GameStart& start, Devices& devices);

}  // namespace quill
