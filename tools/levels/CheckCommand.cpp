// CheckCommand.cpp — the command line of quillibrant-check.
#include <fstream>
#include <ostream>
#include <iterator>

#include "cli/CommandLine.h"
#include "levels/Commands.h"
#include "levels/LevelCheck.h"
#include "levels/SheetCells.h"
#include "levels/Solver.h"
#include "toolkit/Assets.h"

namespace quill::levels {
namespace {

const char* const kCheckHead =
    "usage: quillibrant-check LEVELFILE [--solve] [--sprites PNG]\n"
    "Reports, as FILE:LINE:COLUMN: ..., everything that keeps LEVELFILE from being a proper\n"
    "five-level file of the game.\n";

const char* const kCheckTail =
    "Exit status: 0 a proper file, 1 problems were found, 2 the file cannot be read.\n";

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string levelFile, sprites = AssetPaths{}.sprites;
    bool solve = false;
    cli::CommandLine cli("quillibrant-check", kCheckHead, kCheckTail);
    cli.flag("--solve", "also search each level for a way through and print its verdict", solve)
        .text("--sprites", "PNG",
              "the sprite sheet whose cells the tiles show (default\n"
              "assets/sprites.png, as the game reads it)",
              sprites, "an image file")
        .argument("level file", levelFile);
    if (const auto status = cli.parse(args, out, err)) return *status;

    // (A folder opens as a stream on Linux, and its first read throws: asked first.)
    if (!cli.readable(levelFile)) return cli.cannotRead(err, levelFile, "level file");
    std::ifstream in(levelFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return cli.cannotRead(err, levelFile, "level file");

    const std::optional<SheetCells> sheet = loadSheetCells(sprites);
    if (!sheet)
        err << "quillibrant-check: cannot read the sprite sheet '" << sprites
            << "'; the tiles' pictures are not checked\n";
    const CheckResult result = checkLevelText(text, sheet ? &*sheet : nullptr);
    for (const Problem& p : result.problems) out << formatProblem(levelFile, p) << '\n';

    bool unsolved = false;
    if (solve) {
        // The solver reads the file's numbers as the game does.
        const LevelNumbers numbers = levelNumbers(text);
        for (int level = 1; level <= kLevelCount; ++level) {
            const SolveResult r = solveLevel(level, numbers);
            unsolved = unsolved || !r.solved;
            out << levelFile << ": level " << level << ": " << verdict(r) << '\n';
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
