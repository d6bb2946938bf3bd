// quillibrant-sim — runs the game headless from an input script and writes what happened
// in every frame (JSON Lines with --trace).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/Args.h"
#include "sim/Simulation.h"

namespace {

const char* const kUsage =
    "usage: quillibrant-sim [options] SCRIPT\n"
    "Runs the game headless from an input script (a file, or - for standard input).\n"
    "\n"
    "  --levels FILE          level file to load instead of assets/level1.txt\n"
    "  --start-level N        begin play at level N (1..5)\n"
    "  --screens              run the title and intro screens first\n"
    "  --startup-seconds S    start-up time already on the clock when the screens begin\n"
    "  --trace                write one JSON object per displayed frame to standard output\n"
    "  --frames N             stop after N frames\n"
    "  --help                 this text\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  press KEY...   release KEY...   event closed|resized|lostfocus|gainedfocus|mousepress\n"
    "  frames N\n";

int usageError(const std::string& message) {
    std::cerr << "quillibrant-sim: " << message << " (see --help)\n";
    return 2;
}

bool parseNumber(const std::string& text, double low, double high, double& out) {
    const auto v = quill::numberArg(text, low, high);
    if (v) out = *v;
    return v.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    quill::SimOptions options;
    bool trace = false;
    bool levelsGiven = false;
    std::string scriptPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        double number = 0;
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--levels") {
            if (!value(options.paths.levels)) return usageError("--levels needs a file");
            levelsGiven = true;
        } else if (arg == "--start-level") {
            if (!value(v) || !parseNumber(v, 1, 5, number) || number != static_cast<int>(number))
                return usageError("--start-level takes a level number from 1 to 5");
            options.startLevel = static_cast<int>(number);
        } else if (arg == "--screens") {
            options.screens = true;
        } else if (arg == "--startup-seconds") {
            if (!value(v) || !parseNumber(v, 0, 1e6, number))
                return usageError("--startup-seconds takes a number of seconds (0 or more)");
            options.startupSeconds = number;
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--frames") {
            if (!value(v) || !parseNumber(v, 0, 1e12, number) || number != static_cast<long>(number))
                return usageError("--frames takes a whole number of frames");
            options.maxFrames = static_cast<long>(number);
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return usageError("unknown option '" + arg + "'");
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else {
            return usageError("only one script, please ('" + arg + "' is a second)");
        }
    }
    if (scriptPath.empty()) return usageError("no script given");
    // A level file named on the command line must be there: a typo would otherwise run
    // a room with nothing in it (the game's own loader reports nothing).
    if (levelsGiven) {
        std::error_code ec;
        if (std::filesystem::is_directory(options.paths.levels, ec) ||
            !std::ifstream(options.paths.levels).is_open()) {
            std::cerr << "quillibrant-sim: " << options.paths.levels
                      << ": cannot open the level file\n";
            return 2;
        }
    }

    std::string error;
    const auto script = quill::loadScript(scriptPath, error);
    if (!script) {
        std::cerr << "quillibrant-sim: " << error << '\n';
        return 2;
    }
    quill::Simulation sim(options);
    // Nothing here reads the draw calls (the trace holds no drawing): keeping them would
    // cost several times the simulation itself.
    sim.platform.recordDraws(false);
    std::ios::sync_with_stdio(false);
    sim.run(*script, [&](const quill::Simulation& s) {
        if (trace) std::cout << quill::traceLine(s) << '\n';
    });
    std::cout.flush();
    return 0;
}
