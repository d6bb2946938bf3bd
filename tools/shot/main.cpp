// quillibrant-shot — pictures of the game at chosen frames of an input script, as the
// window shows them: the game runs headless from the script, and the picture of each
// chosen frame is drawn by the window the game itself draws in (platform/sfml/PictureWindow.h).
#include <iostream>
#include <map>
#include <string>

#include "cli/CommandLine.h"
#include "game/Rules.h"
#include "platform/sfml/PictureWindow.h"
#include "platform/scripted/Simulation.h"
#include "world/LevelFile.h"

namespace {

const char* const kHead =
    "usage: quillibrant-shot [--levels FILE] [--start-level N] [--screens] SCRIPT OUTDIR FRAME=NAME...\n"
    "Runs SCRIPT as quillibrant-sim does and writes the picture of frame FRAME (from 1) to\n"
    "OUTDIR/NAME.png for each FRAME=NAME given. Needs a display (run it under xvfb-run).\n";

}  // namespace

int main(int argc, char** argv) {
    quill::SimOptions options;
    std::string scriptPath, outDir;
    std::map<long, std::string> shots;  // frame -> picture name
    quill::cli::CommandLine cli("quillibrant-shot", kHead);
    cli.text("--levels", "FILE", "level file to load instead of assets/level1.txt", options.paths.levels)
        .whole("--start-level", "N", "a level number from 1 to " + std::to_string(quill::kLastLevel),
               "begin play at level N (1.." + std::to_string(quill::kLastLevel) + ")", 1, quill::kLastLevel,
               options.startLevel)
        .flag("--screens", "run the title and intro screens first", options.screens)
        .argument("script", scriptPath)
        .argument("output folder", outDir)
        .rest("FRAME=NAME", "FRAME=NAME", [&](const std::string& arg) {
            const auto eq = arg.find('=');
            if (eq == std::string::npos || eq + 1 == arg.size()) return false;
            const auto frame = quill::cli::CommandLine::wholeNumber(arg.substr(0, eq), 1, 1e9);
            if (frame) shots[static_cast<long>(*frame)] = arg.substr(eq + 1);
            return frame.has_value();
        });
    if (const auto status = cli.parse(argc, argv)) return *status;
    if (std::string problem;
        options.paths.levels != quill::kLevelFile && !quill::readLevelText(options.paths.levels, problem))
        return cli.cannotRead(options.paths.levels, "level file", problem);
    std::string error;
    const auto script = quill::loadScript(scriptPath, error);
    if (!script) {
        std::cerr << "quillibrant-shot: " << error << '\n';
        return 2;
    }
    if (!quill::PictureWindow::displayAvailable(cli.program())) return 2;

    quill::PictureWindow window("Quillibrant picture", options.paths);
    quill::Simulation sim(options);
    int status = 0;
    sim.run(*script, [&](const quill::Simulation& s) {
        const auto shot = shots.find(s.frames());
        if (shot == shots.end()) return;
        window.draw(s.picture());
        const std::string path = outDir + "/" + shot->second + ".png";
        if (!window.save(path)) {
            std::cerr << "quillibrant-shot: cannot write '" << path << "'\n";
            status = 2;
        } else {
            std::cout << path << '\n';
        }
        shots.erase(shot);
    });
    for (const auto& [frame, name] : shots) {
        std::cerr << "quillibrant-shot: the script ended before frame " << frame << " (" << name << ")\n";
        status = 1;
    }
    return status;
}
