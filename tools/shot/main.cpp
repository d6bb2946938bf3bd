// quillibrant-shot — pictures of the game at chosen frames of an input script, as the
// window shows them: the game runs headless from the script, and the draw calls of each
// chosen frame, each with the view it was drawn through, are drawn again by the SFML
// platform the game itself draws with. Needs a display (xvfb-run on a machine without one).
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "platform/sfml/SfmlPlatform.h"
#include "cli/Args.h"
#include "sim/Simulation.h"

namespace {

const char* const kUsage =
    "usage: quillibrant-shot [--levels FILE] [--start-level N] [--screens] SCRIPT OUTDIR FRAME=NAME...\n"
    "Runs SCRIPT as quillibrant-sim does and writes the picture of frame FRAME (from 1) to\n"
    "OUTDIR/NAME.png for each FRAME=NAME given. Needs a display (run it under xvfb-run).\n";

int usageError(const std::string& message) {
    std::cerr << "quillibrant-shot: " << message << " (see --help)\n";
    return 2;
}

bool wholeNumber(const std::string& text, long low, long high, long& out) {
    const auto v = quill::wholeNumberArg(text, low, high);
    if (v) out = *v;
    return v.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    quill::SimOptions options;
    std::string scriptPath, outDir;
    std::map<long, std::string> shots;  // frame -> picture name
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long n = 0;
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--levels") {
            if (i + 1 >= argc) return usageError("--levels needs a file");
            options.paths.levels = argv[++i];
        } else if (arg == "--start-level") {
            if (i + 1 >= argc || !wholeNumber(argv[++i], 1, 5, n))
                return usageError("--start-level takes a level number from 1 to 5");
            options.startLevel = static_cast<int>(n);
        } else if (arg == "--screens") {
            options.screens = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return usageError("unknown option '" + arg + "'");
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else if (outDir.empty()) {
            outDir = arg;
        } else {
            const auto eq = arg.find('=');
            if (eq == std::string::npos || eq + 1 == arg.size() ||
                !wholeNumber(arg.substr(0, eq), 1, 1'000'000'000, n))
                return usageError("'" + arg + "' is not FRAME=NAME");
            shots[n] = arg.substr(eq + 1);
        }
    }
    if (scriptPath.empty() || outDir.empty() || shots.empty())
        return usageError("a script, an output folder and at least one FRAME=NAME, please");
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "quillibrant-shot: no display; run it under xvfb-run\n";
        return 2;
    }
    std::string error;
    const auto script = quill::loadScript(scriptPath, error);
    if (!script) {
        std::cerr << "quillibrant-shot: " << error << '\n';
        return 2;
    }

    quill::SfmlPlatform window;
    window.startClock();
    window.createWindow("Quillibrant picture");
    window.loadFont(options.paths.font, 18);
    window.setFrameRateLimit(0);
    window.loadImage(quill::ImageId::ActorSheet, options.paths.sprites);
    window.loadImage(quill::ImageId::TileSheet, options.paths.sprites);

    quill::Simulation sim(options);
    int status = 0;
    sim.run(*script, [&](const quill::Simulation& s) {
        const auto shot = shots.find(s.frames());
        if (shot == shots.end()) return;
        window.clear(quill::Color{0, 0, 0, 255});
        for (const quill::DrawCall& call : s.platform.lastFrame()) {
            window.setView(call.view);
            switch (call.kind) {
            case quill::DrawCall::Kind::Sprite: window.draw(call.sprite); break;
            case quill::DrawCall::Kind::Text: window.draw(call.text); break;
            case quill::DrawCall::Kind::Rect: window.draw(call.rect); break;
            }
        }
        const sf::Image picture = window.capture();
        window.display();
        const std::string path = outDir + "/" + shot->second + ".png";
        if (!picture.saveToFile(path)) {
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
