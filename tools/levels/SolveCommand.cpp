// SolveCommand.cpp — the command line of quillibrant-solve.
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "levels/Commands.h"
#include "levels/Solver.h"
#include "cli/Args.h"

namespace quill::levels {
namespace {

const char* const kSolveUsage =
    "usage: quillibrant-solve LEVELFILE [N|all] [options]\n"
    "Searches the game for an input script that finishes level N (1..5) of LEVELFILE from\n"
    "its start, or each of the five levels (all, the default), and prints it in the\n"
    "simulator's script format with the number of frames it takes.\n"
    "\n"
    "  --macro F          frames each choice of held keys is kept (default 8)\n"
    "  --max-states S     give up after S distinct states per level (default 300000)\n"
    "  --max-seconds T    give up after T seconds per level (default 30)\n"
    "  --weight W         how greedy the search is, in tenths (default 15: shorter\n"
    "                     solutions; higher: faster, longer solutions)\n"
    "  --scripts DIR      also write each script to DIR/levelN.script\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 finished, 1 a level cannot be finished within the bound, 2 bad input.\n";

bool parseWhole(const std::string& text, long low, long high, long& out) {
    const auto v = quill::wholeNumberArg(text, low, high);
    if (v) out = *v;
    return v.has_value();
}

}  // namespace

int runSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto usageError = [&](const std::string& message) {
        err << "quillibrant-solve: " << message << " (see --help)\n";
        return 2;
    };
    SolveOptions options;
    std::string levelFile, which, scriptDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        long number = 0;
        if (arg == "--help") {
            out << kSolveUsage;
            return 0;
        } else if (arg == "--macro") {
            if (!value(v) || !parseWhole(v, 1, 60, number))
                return usageError("--macro takes a number of frames from 1 to 60");
            options.macroFrames = static_cast<int>(number);
        } else if (arg == "--max-states") {
            if (!value(v) || !parseWhole(v, 1, 100000000, number))
                return usageError("--max-states takes a whole number of states");
            options.maxStates = number;
        } else if (arg == "--max-seconds") {
            if (!value(v) || !parseWhole(v, 1, 86400, number))
                return usageError("--max-seconds takes a whole number of seconds");
            options.maxSeconds = static_cast<double>(number);
        } else if (arg == "--weight") {
            if (!value(v) || !parseWhole(v, 0, 100, number))
                return usageError("--weight takes a whole number from 0 to 100 (tenths)");
            options.weight = static_cast<float>(number) / 10.0f;
        } else if (arg == "--scripts") {
            if (!value(scriptDir)) return usageError("--scripts needs a folder");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option '" + arg + "'");
        } else if (levelFile.empty()) {
            levelFile = arg;
        } else if (which.empty()) {
            which = arg;
        } else {
            return usageError("unexpected argument '" + arg + "'");
        }
    }
    if (levelFile.empty()) return usageError("no level file given");
    int first = 1, last = 5;
    if (!which.empty() && which != "all") {
        long n = 0;
        if (!parseWhole(which, 1, 5, n))
            return usageError("the level is a number from 1 to 5, or all ('" + which + "' is neither)");
        first = last = static_cast<int>(n);
    }
    if (!std::ifstream(levelFile).good()) {
        err << "quillibrant-solve: cannot read the level file '" << levelFile << "'\n";
        return 2;
    }
    options.paths.levels = levelFile;

    bool allSolved = true;
    std::string parTimes;
    for (int level = first; level <= last; ++level) {
        const SolveResult r = solveLevel(level, options);
        out << "# " << describe(r) << '\n';
        if (!r.solved) {
            allSolved = false;
            parTimes += " " + std::to_string(level) + ": -";
        } else {
            parTimes += " " + std::to_string(level) + ": " + std::to_string(r.frames);
            out << "# replay: quillibrant-sim --levels " << levelFile << " --start-level " << level
                << " SCRIPT\n"
                << formatScript(r.script);
            if (!scriptDir.empty()) {
                const std::string path = scriptDir + "/level" + std::to_string(level) + ".script";
                std::ofstream file(path);
                file << "# " << describe(r) << '\n' << formatScript(r.script);
                if (!file) {
                    err << "quillibrant-solve: cannot write '" << path << "'\n";
                    return 2;
                }
            }
        }
        out << '\n';
    }
    if (first != last) out << "# frames per level:" << parTimes << '\n';
    return allSolved ? 0 : 1;
}

}  // namespace quill::levels
