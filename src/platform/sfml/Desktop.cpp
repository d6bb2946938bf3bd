// Desktop.cpp — see Desktop.h.
#include "platform/sfml/Desktop.h"

#include <algorithm>
#include <cstdio>

#include "game/Game.h"
#include "game/Picture.h"

namespace quill {
namespace {

// The timer's lines at the picture's top-left corner, on a dark band: the time, then a
// line a split with its difference from the best run's (green ahead, red behind).
void drawTimer(SfmlPlatform& window, const std::vector<TimerLine>& lines) {
    if (lines.empty()) return;
    const float scale = static_cast<float>(window.pictureWidth()) / kPictureWidth;
    const unsigned size = static_cast<unsigned>(9 * 2 * scale);  // the captions' size in play
    const float lineHeight = static_cast<float>(size) + 4 * scale;
    float width = 0;
    for (const TimerLine& line : lines) width = std::max(width, window.textWidth(line.text, size));
    window.rect(0, 0, width + 12 * scale, lineHeight * static_cast<float>(lines.size()) + 6 * scale,
                Color{0, 0, 0, 170});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Color tone = lines[i].tone < 0 ? Color{110, 230, 110, 255}
                           : lines[i].tone > 0 ? Color{250, 110, 100, 255}
                                               : Color{255, 255, 255, 255};
        window.text(lines[i].text, 6 * scale, 3 * scale + lineHeight * static_cast<float>(i), size, 1, tone);
    }
}

// The desktop window as the session's front end.
class Window final : public FrontEnd {
public:
    Window(SfmlPlatform& window, RacingOptions racing) : window_(window), racing_(std::move(racing)) {}
    FrameInput nextFrame() override { return window_.nextFrame(); }
    void takeEvents(std::vector<Event>& events) override {
        window_.pumpEvents();
        for (Event e; window_.takeEvent(e);) events.push_back(e);
    }
    SoundStatus music() const override { return window_.music(); }
    void show(const FrameInput& input, const FrameOutput& output, const GameState& state) override {
        window_.play(output);
        racing_.frame(input, output.readClock, state);
        drawPicture(state, output.view, picture_);
        racing_.decorate(picture_);
        window_.draw(picture_);
        drawTimer(window_, racing_.timerLines());
        window_.display();
        if (const auto best = racing_.newBest()) {
            std::string error;
            if (saveBestRun(*best, error))
                std::printf("quillibrant: a new best run on these levels, %s, kept in %s\n",
                            framesAndSeconds(runTime(*best)).c_str(), bestRunPath(best->header.levelsSha256).c_str());
            else
                std::fprintf(stderr, "quillibrant: %s\n", error.c_str());
        }
    }

private:
    SfmlPlatform& window_;
    Racing racing_;
    Picture picture_;
};

}  // namespace

void runDesktopGame(SfmlPlatform& window, Session& session, const AssetPaths& paths, const LevelNumbers& levels,
                    RacingOptions racing) {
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
    Window frontEnd(window, std::move(racing));
    session.run(game, frontEnd);
}

}  // namespace quill
