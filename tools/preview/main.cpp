// quillibrant-preview — draws each level of a level file to a PNG: the whole room as
// the game draws it on the level's first frame, with the actors in place and the spot
// where the goal marker comes to rest outlined.
//
// The frame is the game's own: the headless platform records the draw calls of the
// level's first frame, and the SFML platform, the one the game draws with, draws those
// very records through a view of the whole room. It needs a window, so it runs under
// a display server (xvfb-run on a machine without one).
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/sfml/SfmlPlatform.h"
#include "sim/Simulation.h"

namespace {

constexpr quill::View kWholeRoom{320, 192, 320, 192};
constexpr quill::Color kLandingOutline{255, 220, 0, 255};
constexpr float kOutline = 2;
constexpr int kRestUpdates = 2000;  // more than any fall across the room takes

const char* const kUsage =
    "usage: quillibrant-preview LEVELFILE OUTDIR [--sprites PNG] [--font TTF]\n"
    "Draws each of the five levels of LEVELFILE, as the game shows it on the level's first\n"
    "frame, to OUTDIR/levelN.png, with the goal marker's resting spot outlined.\n"
    "Needs a display (run under xvfb-run on a machine without one).\n";

int usageError(const std::string& message) {
    std::cerr << "quillibrant-preview: " << message << " (see --help)\n";
    return 2;
}

// Where the revealed goal marker of the level comes to rest.
quill::GoalMarker restingGoal(const quill::Game& game) {
    quill::GoalMarker goal = game.goalMarker;
    goal.itemUsed = true;
    for (int i = 0; i < kRestUpdates; ++i) {
        const float y = goal.y;
        goal.update(game.tileMap);
        if (i > 2 && goal.vy == 0 && goal.y == y) break;
    }
    return goal;
}

}  // namespace

int main(int argc, char** argv) {
    quill::AssetPaths paths;
    std::string levelFile, outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--sprites" || arg == "--font") {
            if (i + 1 >= argc) return usageError(arg + " needs a file");
            (arg == "--sprites" ? paths.sprites : paths.font) = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option '" + arg + "'");
        } else if (levelFile.empty()) {
            levelFile = arg;
        } else if (outDir.empty()) {
            outDir = arg;
        } else {
            return usageError("unexpected argument '" + arg + "'");
        }
    }
    if (levelFile.empty() || outDir.empty()) return usageError("a level file and an output folder, please");
    if (!std::ifstream(levelFile).good()) {
        std::cerr << "quillibrant-preview: cannot read the level file '" << levelFile << "'\n";
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "quillibrant-preview: no display; run it under xvfb-run\n";
        return 2;
    }
    paths.levels = levelFile;

    quill::SfmlPlatform window;
    window.startClock();
    window.createWindow("Quillibrant level preview");
    window.loadFont(paths.font, 18);
    window.setFrameRateLimit(0);
    window.loadImage(quill::ImageId::ActorSheet, paths.sprites);
    window.loadImage(quill::ImageId::TileSheet, paths.sprites);

    for (int level = 1; level <= 5; ++level) {
        quill::SimOptions options;
        options.paths = paths;
        options.startLevel = level;
        quill::Simulation sim(options);
        sim.runFrames(1);

        window.clear(quill::Color{0, 0, 0, 255});
        window.setView(kWholeRoom);
        for (const quill::DrawCall& call : sim.platform.lastFrame()) {
            switch (call.kind) {
            case quill::DrawCall::Kind::Sprite: window.draw(call.sprite); break;
            case quill::DrawCall::Kind::Text: window.draw(call.text); break;
            case quill::DrawCall::Kind::Rect: window.draw(call.rect); break;
            }
        }
        // The goal marker's resting spot: the marker itself, faint, in a yellow frame.
        const quill::GoalMarker goal = restingGoal(sim.game);
        quill::Sprite marker = goal.sprite;
        marker.x = goal.x;
        marker.y = goal.y;
        marker.color = quill::Color{255, 255, 255, 150};
        window.draw(marker);
        const float x = goal.x, y = goal.y;
        for (const quill::Rect& edge : {quill::Rect{x, y, 32, kOutline, kLandingOutline},
                                        quill::Rect{x, y + 32 - kOutline, 32, kOutline, kLandingOutline},
                                        quill::Rect{x, y, kOutline, 32, kLandingOutline},
                                        quill::Rect{x + 32 - kOutline, y, kOutline, 32, kLandingOutline}})
            window.draw(edge);

        const sf::Image picture = window.capture();
        window.display();
        const std::string path = outDir + "/level" + std::to_string(level) + ".png";
        if (!picture.saveToFile(path)) {
            std::cerr << "quillibrant-preview: cannot write '" << path << "'\n";
            return 2;
        }
        std::cout << path << '\n';
    }
    return 0;
}
