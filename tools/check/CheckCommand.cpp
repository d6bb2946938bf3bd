// CheckCommand.cpp — the command line of quillibrant-check.
#include <ostream>

#include "cli/CommandLine.h"
#include "check/CheckCommand.h"
#include "levels/LevelCheck.h"
#include "check/SheetCells.h"
#include "levels/Solver.h"
#include "platform/scripted/RunCheck.h"
#include "record/Recorder.h"
#include "toolkit/Assets.h"
#include "links/LevelLink.h"

namespace quill::levels {
namespace {

// The parser takes each option on its own, so the separate forms shown here are enforced by the
// tests in runCheck. A new form needs a change in both places.
const char* const kCheckHead =
    "usage: quillibrant-check LEVELFILE [--solve] [--sprites PNG]\n"
    "       quillibrant-check --link LEVELFILE\n"
    "       quillibrant-check --from-link TEXT\n"
    "       quillibrant-check --run-link RECORDING [--levels FILE]\n"
    "Reports, as FILE:LINE:COLUMN: ..., everything that keeps LEVELFILE from being a proper\n"
    "five-level file of the game; or turns a level file into a level link, a short text to\n"
    "pass on (quillibrant --levels-link TEXT plays it), and a link back into a level file;\n"
    "or turns a recording into a run link, which quillibrant-sim --verify-link checks.\n";

// Status 1 also covers a file with no problems in which --solve finds a level that cannot be
// finished. A sprite sheet that cannot be read leaves the status as it is.
const char* const kCheckTail =
    "Exit status: 0 a proper file (or the link or file printed), 1 problems were found,\n"
    "2 the file cannot be read or the link is broken.\n";

// --link: the file's link on standard output.
int printLink(const cli::CommandLine& cli, const std::string& levelFile, std::ostream& out, std::ostream& err) {
    // The text goes straight to levelNumbers without checkLevelText, so a file with problems can
    // still get a link. An unreadable file or an empty result from levelLink ends the work here.
    std::string problem;
    const std::optional<std::string> text = readLevelText(levelFile, problem);
    if (!text) return cli.cannotRead(err, levelFile, "level file", problem);
    const std::optional<std::string> link = levelLink(levelNumbers(*text));
    if (!link) {
        err << cli.program() << ": " << levelFile << ": too long for a level link (more than "
            << kMaxLinkNumbers << " numbers)\n";
        return cli::kUsageStatus;
    }
    // The link is the only thing written to out, and messages go to err, so the output can be
    // piped or captured as it is.
    out << *link << '\n';
    return 0;
}

// --from-link: the link's level file, in the game's own layout, on standard output.
int printFromLink(const cli::CommandLine& cli, const std::string& link, std::ostream& out, std::ostream& err) {
    std::string problem;
    const std::optional<LevelNumbers> file = readLevelLink(link, problem);
    if (!file) {
        err << cli.program() << ": " << problem << '\n';
        return cli::kUsageStatus;
    }
    // A link is made from the file's numbers alone, so the text is laid out afresh from them; the
    // spacing of the file it came from does not return.
    out << tidyLevelText(*file);
    return 0;
}

// --run-link: the recording played again on its levels (the game's own, or FILE), and
// the run link of it on standard output; the levels go into the link when they are not
// the game's own.
int printRunLink(const cli::CommandLine& cli, const std::string& recordingPath, const std::string& levelsFile,
                 std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<Script> recording = loadScript(recordingPath, error);
    if (!recording) {
        err << cli.program() << ": " << error << '\n';
        return cli::kUsageStatus;
    }
    // A script can load and still hold no recording, so this test has to come before the
    // dereference in the recordingFitsLevels call below.
    if (!recording->recording) {
        err << cli.program() << ": " << recordingPath << ": not a recording (it has no 'recording' line)\n";
        return cli::kUsageStatus;
    }
    // The game's own path is kept apart from the chosen one because the comparison further down
    // needs both, even when FILE is given.
    const std::string shippedPath = AssetPaths{}.levels;
    const std::string path = levelsFile.empty() ? shippedPath : levelsFile;
    std::string problem;
    const std::optional<std::string> text = readLevelText(path, problem);
    if (!text) return cli.cannotRead(err, path, "level file", problem);
    const LevelNumbers levels = levelNumbers(*text);
    // This stands ahead of runOf, so a recording that does not fit the chosen levels ends with a
    // message and no link.
    if (!recordingFitsLevels(*recording->recording, recordingPath, path, levels, error)) {
        err << cli.program() << ": " << error << '\n';
        return cli::kUsageStatus;
    }
    // The comparison is by the hash of the numbers, not by path: with --levels naming a plain copy
    // of the game's file, the hashes agree, shipped is true and the link leaves the levels out.
    const bool shipped = levelsSha256(levels) == levelsSha256(readLevelNumbers(shippedPath));
    out << runLink(runOf(*recording, levels, !shipped)) << '\n';
    return 0;
}

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // An empty string stands for "not given" in all the tests below, except for sprites, which
    // starts at the game's own sheet.
    std::string levelFile, sprites = AssetPaths{}.sprites, fromLink, runRecording, levelsFile;
    bool solve = false, link = false;
    cli::CommandLine cli("quillibrant-check", kCheckHead, kCheckTail);
    cli.flag("--solve", "also search each level for a way through and print its verdict", solve)
        .text("--sprites", "PNG",
              "the sprite sheet whose cells the tiles show (default\n"
              "assets/sprites.png, as the game reads it)",
              sprites, "an image file")
        .flag("--link", "print the level file's link instead of checking it", link)
        .text("--from-link", "TEXT", "print the level file a link holds (13 lines a level)", fromLink,
              "a level link")
        .text("--run-link", "RECORDING", "print the run link of a recording (played again to note its splits)",
              runRecording)
        .text("--levels", "FILE", "with --run-link: the levels it was played on (default the game's own)",
              levelsFile)
        .argument("level file", levelFile, false);
    if (const auto status = cli.parse(args, out, err)) return *status;
    // This form is handled first because it alone accepts --levels; once past it, a levelsFile
    // that is set is an error.
    if (!runRecording.empty()) {
        if (!levelFile.empty() || link || solve || !fromLink.empty())
            return cli.fail(err, "--run-link takes no level file and goes with no other option but --levels");
        return printRunLink(cli, runRecording, levelsFile, out, err);
    }
    if (!levelsFile.empty()) return cli.fail(err, "--levels goes with --run-link");
    if (!fromLink.empty()) {
        if (!levelFile.empty() || link || solve)
            return cli.fail(err, "--from-link takes no level file and goes with no other option");
        return printFromLink(cli, fromLink, out, err);
    }
    // The level file can be required only here, since the --run-link and --from-link forms above
    // take none.
    if (levelFile.empty()) return cli.fail(err, "no level file given");
    if (link) {
        if (solve) return cli.fail(err, "--link and --solve do not go together");
        return printLink(cli, levelFile, out, err);
    }

    std::string problem;
    const std::optional<std::string> read = readLevelText(levelFile, problem);
    if (!read) return cli.cannotRead(err, levelFile, "level file", problem);
    const std::string& text = *read;

    // A missing sheet is not fatal: the null pointer passed to checkLevelText leaves out the
    // picture checks and the rest still runs.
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
        // Levels count from 1. The search does not stop at a level without a way through, so each
        // one gets its verdict, and it runs even when problems were found above.
        for (int level = 1; level <= kLevelCount; ++level) {
            const SolveResult r = solveLevel(level, numbers);
            unsolved = unsolved || !r.solved;
            out << levelFile << ": level " << level << ": " << verdict(r) << '\n';
        }
    }

    // Both results decide the status. With no problems but one level unsolved, the last line reads
    // "0 problems; a level cannot be finished" and the status is 1.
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
