// SolveCommand.cpp — the command line of quillibrant-solve.
#include <fstream>
#include <ostream>

#include "cli/CommandLine.h"
#include "game/Rules.h"
#include "solve/SolveCommand.h"
#include "levels/Solver.h"
#include "world/LevelFile.h"

namespace quill::levels {
namespace {

const char* const kSolveHead =
    "usage: quillibrant-solve LEVELFILE [N|all] [options]\n"
    "Searches the game for an input script that finishes level N (1..5) of LEVELFILE from\n"
    "its start, or each of the five levels (all, the default), and prints its verdict:\n"
    "  Can be finished in N frames (S.SS s)   with the script, in the simulator's format\n"
    "  Cannot be finished: REASON             proven by the reach analysis\n"
    "  No route found: searched K states      the search stopped at its bound\n"
    "The first way through is then refined, for the shortest route the default effort finds\n"
    "(--first prints the first way through instead).\n";

const char* const kSolveTail =
    "The search is bounded by its states only, never by the clock: the same file and options\n"
    "give the same verdict, frames and script on every machine, with any number of threads.\n"
    "Exit status: 0 finished, 1 a level cannot be finished or no route was found, 2 bad input.\n";

}  // namespace

int runSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SolveOptions options;
    std::string levelFile, which = "all", scriptDir;
    double weightTenths = -1;  // as given, or not given
    bool stats = false, firstOnly = false;
    cli::CommandLine cli("quillibrant-solve", kSolveHead, kSolveTail);
    cli.whole("--macro", "F", "a number of frames from 1 to 60",
              "frames each choice of held keys is kept (default 8)", 1, 60, options.macroFrames)
        .whole("--max-states", "S", "a whole number of states",
               "give up after S distinct states per level (default 300000)", 1, 1e8, options.maxStates)
        .whole("--weight", "W", "a whole number from 0 to 100 (tenths)",
               "how greedy the search is, in tenths (default 15: shorter\n"
               "solutions; higher: faster, longer solutions)",
               0, 100, weightTenths)
        .whole("--refine", "S", "a whole number of states",
               "states searched on after the first way through, for a shorter\n"
               "one; its fresh searches get 2.5 times as many, those along the\n"
               "route half (default 40000; 0: the local search alone)", 0, 1e8, options.refineStates)
        .whole("--changes", "C", "a whole number of changes",
               "changes the local search over the route tries, frame by frame,\n"
               "for a shorter one (default 60000)", 0, 1e8, options.refineChanges)
        .whole("--kicks", "K", "a whole number of changes",
               "changes the local search tries in its kicks from the shortest\n"
               "route (default 40000)", 0, 1e8, options.refineKicks)
        .flag("--first", "print the first way through found, without refining it", firstOnly)
        .whole("--threads", "T", "a whole number from 1 to 64",
               "threads that simulate (default: two where a second core is idle;\n"
               "the answer is the same with any number)",
               1, 64, options.threads)
        .flag("--stats", "also print how far each search looked: states, frames simulated,\n"
                         "the first way through and when, the reach analysis, the local\n"
                         "search, time", stats)
        .text("--scripts", "DIR", "also write each script to DIR/levelN.script", scriptDir, "a folder")
        .argument("level file", levelFile)
        .argument("level", which, false);
    if (const auto status = cli.parse(args, out, err)) return *status;
    if (weightTenths >= 0) options.weight = static_cast<float>(weightTenths) / 10.0f;
    options.refine = !firstOnly;
    int first = 1, last = kLastLevel;
    if (which != "all") {
        const auto n = cli::CommandLine::wholeNumber(which, 1, kLastLevel);
        if (!n) return cli.fail(err, "the level is a number from 1 to " + std::to_string(kLastLevel) +
                                       ", or all ('" + which + "' is neither)");
        first = last = static_cast<int>(*n);
    }
    std::string problem;
    const std::optional<std::string> text = readLevelText(levelFile, problem);
    if (!text) return cli.cannotRead(err, levelFile, "level file", problem);
    const LevelNumbers numbers = levelNumbers(*text);
    // A level is a whole block of the file: without one, the rooms the loader makes of
    // what there is are no level of the file's (and all but the emptiest can be finished).
    const std::size_t wholeLevels = numbers.values.size() / kLevelBlockValues;
    if (wholeLevels == 0) {
        err << "quillibrant-solve: " << levelFile << ": no level in it (the game reads " << numbers.values.size()
            << " numbers from it; a level is " << kLevelBlockValues << ")\n";
        return cli::kUsageStatus;
    }

    bool allSolved = true;
    std::string parTimes;
    for (int level = first; level <= last; ++level) {
        if (static_cast<std::size_t>(level) > wholeLevels) {
            out << "# level " << level << ": not in the file (it holds " << wholeLevels << " whole level"
                << (wholeLevels == 1 ? "" : "s") << ")\n\n";
            allSolved = false;
            parTimes += " " + std::to_string(level) + ": -";
            continue;
        }
        const SolveResult r = solveLevel(level, numbers, options);
        out << "# level " << level << ": " << verdict(r) << '\n';
        if (stats) out << "# search: " << searchFigures(r) << '\n';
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
                file << "# level " << level << ": " << verdict(r) << '\n' << formatScript(r.script);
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
