// Desktop.cpp — see Desktop.h.
#include "platform/sfml/Desktop.h"

#include "game/Game.h"
#include "game/Picture.h"

namespace quill {

void runDesktopGame(SfmlPlatform& window, Session& session, const AssetPaths& paths) {
    window.startClock();
    window.openWindow(kWindowTitle);
    window.loadFont(paths.font);
    window.setFrameRate(kFrameRate);
    for (int id = 0; id < kSoundCount; ++id) window.loadSound(static_cast<SoundId>(id), paths.sound(id));
    window.loadImage(ImageId::TileSheet, paths.sprites);
    Game game(readLevelNumbers(paths.levels));
    game.startUp();
    window.loadImage(ImageId::ActorSheet, paths.sprites);

    session.begin();
    Picture picture;
    while (!game.finished() && !session.stopRequested()) {
        FrameInput input;
        if (session.replaying()) {
            // The window's events still arrive (and keep it answering); of them only its
            // close reaches the game, in its turn after the replay's events.
            window.pumpEvents();
            for (Event e; window.takeEvent(e);)
                if (e.type == EventType::Closed) session.replayInput().arrive(e);
            if (!session.nextReplayFrame(input, window.music())) break;
        } else {
            input = window.nextFrame();
        }
        const FrameOutput output = game.step(input);
        window.play(output);
        drawPicture(game.state, output.view, picture);
        window.draw(picture);
        window.display();
        session.frameShown(input, output, game.state, window.music());
    }
    session.end();
}

}  // namespace quill
