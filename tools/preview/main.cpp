// quillibrant-preview — draws each level of a level file to a PNG: the whole room as
// the game draws it on the level's first frame, with the actors in place and the spot
// where the goal marker comes to rest outlined.
//
// The frame is the game's own: the picture of the level's first frame on the headless
// platform, drawn through a view of the whole room by the window the game draws in
// (platform/sfml/PictureWindow.h).
#include <iostream>
#include <string>

#include "cli/CommandLine.h"
#include "game/Rules.h"
#include "platform/sfml/PictureWindow.h"
#include "platform/scripted/Simulation.h"
#include "world/LevelFile.h"

namespace {

constexpr quill::View kWholeRoom{320, 192, 320, 192};
constexpr quill::Color kLandingOutline{255, 220, 0, 255};
constexpr float kOutline = 2;

const char* const kHead =
    "usage: quillibrant-preview LEVELFILE OUTDIR [--sprites PNG] [--font TTF]\n"
    "Draws each of the five levels of LEVELFILE, as the game shows it on the level's first\n"
    "frame, to OUTDIR/levelN.png, with the goal marker's resting spot outlined.\n"
    "Needs a display (run under xvfb-run on a machine without one).\n";

// The goal marker's resting spot: the marker itself, faint, in a yellow frame.
void outlineRestingGoal(quill::Picture& picture, const quill::GameState& game) {
    const quill::GoalMarker goal = quill::restingPlace(game.goalMarker, game.tileMap);
    quill::DrawSprite marker = quill::drawnAt(goal.sprite, goal.x, goal.y);
    marker.color = quill::Color{255, 255, 255, 150};
    picture.add(marker);
    const float x = goal.x, y = goal.y;
    for (const quill::DrawRect& edge : {quill::DrawRect{x, y, 32, kOutline, kLandingOutline},
                                        quill::DrawRect{x, y + 32 - kOutline, 32, kOutline, kLandingOutline},
                                        quill::DrawRect{x, y, kOutline, 32, kLandingOutline},
                                        quill::DrawRect{x + 32 - kOutline, y, kOutline, 32, kLandingOutline}})
        picture.add(edge);
}

}  // namespace

int main(int argc, char** argv) {
    quill::AssetPaths paths;
    std::string levelFile, outDir;
    quill::cli::CommandLine cli("quillibrant-preview", kHead);
    cli.text("--sprites", "PNG", "the sprite sheet (default assets/sprites.png)", paths.sprites,
             "an image file")
        .text("--font", "TTF", "the font (default assets/minecraftia.ttf)", paths.font, "a font file")
        .argument("level file", levelFile)
        .argument("output folder", outDir);
    if (const auto status = cli.parse(argc, argv)) return *status;
    if (std::string problem; !quill::readLevelText(levelFile, problem))
        return cli.cannotRead(levelFile, "level file", problem);
    if (!quill::PictureWindow::displayAvailable(cli.program())) return 2;
    paths.levels = levelFile;

    quill::PictureWindow window("Quillibrant level preview", paths);
    for (int level = 1; level <= quill::kLastLevel; ++level) {
        quill::SimOptions options;
        options.paths = paths;
        options.startLevel = level;
        quill::Simulation sim(options);
        sim.runFrames(1);

        quill::Picture picture = sim.picture();
        picture.view = kWholeRoom;
        outlineRestingGoal(picture, sim.state());
        window.draw(picture);
        const std::string path = outDir + "/level" + std::to_string(level) + ".png";
        if (!window.save(path)) {
            std::cerr << "quillibrant-preview: cannot write '" << path << "'\n";
            return 2;
        }
        std::cout << path << '\n';
    }
    return 0;
}
