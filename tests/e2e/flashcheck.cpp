// flashcheck.cpp — the flash check over the game's own frames: plays a recording (the
// whole game, examples/whole-game.rec) headless with the frame runner, draws every
// frame's picture in the very window the game draws in (PictureWindow, under the test's
// Xvfb) at 640 x 384, reads it back, and hands each 8 x 8 cell's relative luminance and
// red value to the flash check (tests/support/FlashCheck.h).
//
//   quill-flash-check RECORDING [--as-seen]
//
// By default each frame of play is drawn through a view of the whole room, held still:
// what the game itself shows changing (the fade, the gush, the item turning, the words,
// the screens, the pause), without the camera; the room then shows at half the size play
// shows it, and the field of view is taken at half its size with it. --as-seen draws each frame through the
// camera as the player sees it, so that what moves past as the camera follows Vodiv is
// measured too. Prints the verdict; exit 0 when no flash is over the threshold, 1 when
// one is (with the transitions of the first area that flashes), 2 when it cannot run.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FlashCheck.h"
#include "platform/sfml/PictureWindow.h"
#include "runner/FrameRunner.h"
#include "toolkit/Luminance.h"

namespace {

constexpr int kCell = 8;
constexpr int kColumns = quill::kPictureWidth / kCell, kRows = quill::kPictureHeight / kCell;
// A 10-degree field of view on the picture seen full width on a 1024-pixel-wide screen.
constexpr int kFieldWidth = 213, kFieldHeight = 160;

// The whole room, 640 x 384 level pixels, on the 640 x 384 picture.
constexpr quill::View kWholeRoom{quill::kLevelWidth / 2, quill::kLevelHeight / 2, quill::kLevelWidth / 2,
                                 quill::kLevelHeight / 2};

}  // namespace

int main(int argc, char** argv) {
    const bool asSeen = argc == 3 && std::strcmp(argv[2], "--as-seen") == 0;
    if (argc != 2 && !asSeen) {
        std::fprintf(stderr, "usage: quill-flash-check RECORDING [--as-seen]\n");
        return 2;
    }
    if (!quill::PictureWindow::displayAvailable("quill-flash-check")) return 2;
    const quill::AssetPaths paths;
    std::string error;
    const quill::LevelNumbers levels = quill::readLevelNumbers(paths.levels);
    const std::optional<quill::ReplayPlan> plan = quill::readReplay(argv[1], paths.levels, levels, 0, quill::Force::No, error);
    if (!plan) {
        std::fprintf(stderr, "quill-flash-check: %s\n", error.c_str());
        return 2;
    }
    quill::PictureWindow window("quill-flash-check", paths);
    quill::HeadlessDevices devices;
    quill::FrameRunner runner(devices);
    runner.start(paths, quill::GameStart{levels, plan->startLevel, true});
    runner.replay(plan->script);

    // Play shows a quarter of the room, each level pixel as 2 x 2 of the picture's: held
    // still, the room is seen at half that size, so the field of view is halved too.
    const int scale = asSeen ? 1 : 2;
    quill::testsupport::FlashCheck flashes(kColumns, kRows, kCell, static_cast<int>(quill::kFrameRate),
                                           kFieldWidth / scale, kFieldHeight / scale);
    double linear[256];
    for (int v = 0; v < 256; ++v) linear[v] = quill::linearChannel(static_cast<std::uint8_t>(v));
    std::vector<double> lum(kColumns * kRows), red(kColumns * kRows);
    quill::Picture still;
    long frames = 0;
    while (runner.runFrame()) {
        const quill::Picture& picture = runner.picture();
        const bool play = quill::shownScreen(runner.state()) == quill::Screen::Play;
        if (play && !asSeen) {
            still = picture;
            still.view = kWholeRoom;
            window.draw(still);
        } else {
            window.draw(picture);
        }
        const sf::Image image = window.capture();
        if (image.getSize().x != static_cast<unsigned>(quill::kPictureWidth) ||
            image.getSize().y != static_cast<unsigned>(quill::kPictureHeight)) {
            std::fprintf(stderr, "quill-flash-check: the window read back %u x %u, not 640 x 384\n",
                         image.getSize().x, image.getSize().y);
            return 2;
        }
        const sf::Uint8* px = image.getPixelsPtr();
        std::fill(lum.begin(), lum.end(), 0.0);
        std::fill(red.begin(), red.end(), 0.0);
        for (int y = 0; y < quill::kPictureHeight; ++y)
            for (int x = 0; x < quill::kPictureWidth; ++x) {
                const sf::Uint8* p = px + 4 * (y * quill::kPictureWidth + x);
                const auto cell = static_cast<std::size_t>((y / kCell) * kColumns + x / kCell);
                lum[cell] += 0.2126 * linear[p[0]] + 0.7152 * linear[p[1]] + 0.0722 * linear[p[2]];
                red[cell] += quill::testsupport::FlashCheck::redValue(p[0], p[1], p[2]);
            }
        for (std::size_t c = 0; c < lum.size(); ++c) {
            lum[c] /= kCell * kCell;
            red[c] /= kCell * kCell;
        }
        flashes.picture(lum, red);
        ++frames;
    }
    const quill::testsupport::FlashCheck::Verdict verdict = flashes.verdict();
    std::printf("%ld frames of %s, %s: %s\n", frames, argv[1],
                asSeen ? "as the player sees them" : "each room held still", verdict.text.c_str());
    if (!verdict.passes) {
        std::printf("  that area's transitions, at pictures");
        for (const long t : verdict.transitions) std::printf(" %ld", t + 1);
        std::printf("\n");
    }
    return verdict.passes ? 0 : 1;
}
