// CheckCommand.cpp — the command line of quillibrant-check.
#include <fstream>
#include <ostream>
#include <iterator>

#include "levels/Commands.h"
#include "levels/LevelCheck.h"
#include "levels/SheetCells.h"
#include "levels/Solver.h"

namespace quill::levels {
namespace {

const char* const kCheckUsage =
    "usage: quillibrant-check LEVELFILE [--solve] [--sprites PNG]\n"
    "Reports, as FILE:LINE:COLUMN: ..., everything that keeps LEVELFILE from being a proper\n"
    "five-level file of the game.\n"
    "\n"
    "  --solve          also search each level for a way through and report its frames\n"
    "  --sprites PNG    the sprite sheet whose cells the tiles show (default\n"
    "                   assets/sprites.png, as the game reads it)\n"
    "  --help           this text\n"
    "\n"
    "Exit status: 0 a proper file, 1 problems were found, 2 the file cannot be read.\n";

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto usageError = [&](const std::string& message) {
        err << "quillibrant-check: " << message << " (see --help)\n";
        return 2;
    };
    std::string levelFile, sprites = AssetPaths{}.sprites;
    bool solve = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            out << kCheckUsage;
            return 0;
        } else if (arg == "--solve") {
            solve = true;
        } else if (arg == "--sprites") {
            if (i + 1 >= args.size()) return usageError("--sprites needs an image file");
            sprites = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option '" + arg + "'");
        } else if (levelFile.empty()) {
            levelFile = arg;
        } else {
            return usageError("only one level file, please ('" + arg + "' is a second)");
        }
    }
    if (levelFile.empty()) return usageError("no level file given");

    std::ifstream in(levelFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        err << "quillibrant-check: cannot read the level file '" << levelFile << "'\n";
        return 2;
    }

    const std::optional<SheetCells> sheet = loadSheetCells(sprites);
    if (!sheet)
        err << "quillibrant-check: cannot read the sprite sheet '" << sprites
            << "'; the tiles' pictures are not checked\n";
    const CheckResult result = checkLevelText(text, sheet ? &*sheet : nullptr);
    for (const Problem& p : result.problems) out << formatProblem(levelFile, p) << '\n';

    bool unsolved = false;
    if (solve) {
        SolveOptions options;
        options.paths.levels = levelFile;
        for (int level = 1; level <= kLevelCount; ++level) {
            const SolveResult r = solveLevel(level, options);
            unsolved = unsolved || !r.solved;
            out << levelFile << ": " << describe(r) << '\n';
        }
    }

    const std::size_t count = result.problems.size();
    if (count == 0 && !unsolved) {
        out << levelFile << ": a proper five-level file"
            << (solve ? ", every level can be finished" : "") << '\n';
        return 0;
    }
    out << levelFile << ": " << count << " problem" << (count == 1 ? "" : "s");
    if (unsolved) out << "; a level cannot be finished";
    out << '\n';
    return 1;
}

}  // namespace quill::levels
