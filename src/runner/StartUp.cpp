// StartUp.cpp — see StartUp.h.
#include "runner/StartUp.h"

namespace quill {

void startDevices(Devices& devices, const AssetPaths& paths, const DeviceStart& options,
                  const std::function<void()>& makeGame) {
    devices.startClock();
    devices.openWindow(options.title);
    devices.loadFont(paths.font);
    devices.setFrameRate(options.frameRate);
    // The loop index is both the SoundId and the argument that picks the file from `paths`, so the
    // two must keep one numbering.
    if (options.sounds)
        for (int id = 0; id < kSoundCount; ++id) devices.loadSound(static_cast<SoundId>(id), paths.sound(id));
    devices.loadImage(ImageId::TileSheet, paths.sprites);
    if (makeGame) makeGame();
    devices.loadImage(ImageId::ActorSheet, paths.sprites);
}

FrameOutput startGame(Game& game, const GameStart& start, Devices& devices) {
    game = Game(start.levels);
    game.startUp();
    game.startAtLevel(start.startLevel);
    if (start.screens) return FrameOutput{};
    // The devices must already be started here, as the music's status is read from them. The
    // output is played on the spot, so a caller that plays the returned one sends it twice.
    const FrameOutput output = game.skipScreens(devices.music());
    devices.play(output);
    return output;
}

}  // namespace quill
