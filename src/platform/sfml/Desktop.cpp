// Desktop.cpp — see Desktop.h.
#include "platform/sfml/Desktop.h"

#include "game/Game.h"
#include "game/Picture.h"

namespace quill {
namespace {

// The desktop window as the session's front end.
class Window final : public FrontEnd {
public:
    explicit Window(SfmlPlatform& window) : window_(window) {}
    FrameInput nextFrame() override { return window_.nextFrame(); }
    void takeEvents(std::vector<Event>& events) override {
        window_.pumpEvents();
        for (Event e; window_.takeEvent(e);) events.push_back(e);
    }
    SoundStatus music() const override { return window_.music(); }
    void show(const FrameOutput& output, const GameState& state) override {
        window_.play(output);
        drawPicture(state, output.view, picture_);
        window_.draw(picture_);
        window_.display();
    }

private:
    SfmlPlatform& window_;
    Picture picture_;
};

}  // namespace

void runDesktopGame(SfmlPlatform& window, Session& session, const AssetPaths& paths, const LevelNumbers& levels) {
    window.startClock();
    window.openWindow(kWindowTitle);
    window.loadFont(paths.font);
    window.setFrameRate(kFrameRate);
    for (int id = 0; id < kSoundCount; ++id) window.loadSound(static_cast<SoundId>(id), paths.sound(id));
    window.loadImage(ImageId::TileSheet, paths.sprites);
    Game game(levels);
    game.startUp();
    game.startAtLevel(session.startLevel());
    window.loadImage(ImageId::ActorSheet, paths.sprites);
    Window frontEnd(window);
    session.run(game, frontEnd);
}

}  // namespace quill
