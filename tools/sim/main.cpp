// quillibrant-sim — runs the game headless from an input script and writes what happened
// in every frame (JSON Lines with --trace).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/CommandLine.h"
#include "game/Rules.h"
#include "record/Recorder.h"
#include "platform/scripted/RunCheck.h"
#include "platform/scripted/Simulation.h"
#include "record/TraceCompare.h"
#include "sim/Trace.h"
#include "json/Json.h"
#include "links/LevelLink.h"
#include "world/FileText.h"

namespace {

const char* const kHead =
    "usage: quillibrant-sim [options] SCRIPT\n"
    "Runs the game headless from an input script or a recording of a real game (a file, or\n"
    "- for standard input).\n";

const char* const kTail =
    "Script commands, one a line ('#' starts a comment):\n"
    "  press KEY...   release KEY...   event closed|resized|lostfocus|gainedfocus|mousepress\n"
    "  frames N\n"
    "A recording starts with its own line (recording 1 levels-sha256 ... startup-seconds ...),\n"
    "which sets what --screens and --startup-seconds would.\n";

// The longest line a trace file may have: a frame's line is about 1,300 characters.
constexpr std::size_t kMaxTraceLineBytes = 64 * 1024;

// Compares each frame of a run with the lines of a trace file.
class Expectation {
public:
    // Only a regular file (a FIFO would wait for a writer); false with `problem` set.
    bool open(const std::string& path, std::string& problem) {
        path_ = path;
        if (const auto why = quill::whyNotRegularFile(path)) {
            problem = *why;
            return false;
        }
        in_.open(path, std::ios::binary);
        if (!in_.is_open()) problem = "it cannot be opened";
        return in_.is_open();
    }

    // Called after every frame; false once a difference has been reported (status set).
    bool frame(const quill::Simulation& sim) {
        std::string expected;
        if (!nextLine(expected)) {
            if (status_ != 0) return false;  // a line too long, or a failed read: said already
            std::cerr << "quillibrant-sim: frame " << sim.frames() << ": " << path_
                      << " ends after " << line_ << " lines, the replay goes on\n";
            status_ = 1;
            return false;
        }
        std::string error;
        const auto want = quill::flattenTraceLine(expected, error);
        if (!want) {
            std::cerr << "quillibrant-sim: " << path_ << ":" << line_ << ": not a trace line: " << error << '\n';
            status_ = 2;
            return false;
        }
        const auto got = quill::flattenTraceLine(sim.traceLine(), error);
        const auto differences = quill::compareTraceFields(*want, got.value_or(quill::TraceFields{}));
        if (differences.empty()) return true;
        std::cerr << "quillibrant-sim: frame " << sim.frames() << " differs from " << path_ << ":"
                  << line_ << " (" << differences.size() << " fields)\n";
        for (const auto& d : differences)
            std::cerr << "  " << d.field << ": expected " << d.expected << ", got " << d.got << '\n';
        status_ = 1;
        return false;
    }

    // After the run: the trace must end where the replay did.
    int finish(long frames) {
        if (status_ != 0) return status_;
        if (std::string rest; nextLine(rest)) {
            std::cerr << "quillibrant-sim: the replay ended after frame " << frames << " but "
                      << path_ << ":" << line_ << " goes on\n";
            return 1;
        }
        if (status_ != 0) return status_;  // a line too long, or a failed read: said already
        std::cerr << "quillibrant-sim: all " << frames << " frames match " << path_ << '\n';
        return 0;
    }

    bool failed() const { return status_ != 0; }

private:
    // The next line with something on it; false at the end, or (status 2, said) at a line
    // longer than any trace's.
    bool nextLine(std::string& text) {
        while (status_ == 0 && readLine(text)) {
            ++line_;
            if (text.size() > kMaxTraceLineBytes) {
                std::cerr << "quillibrant-sim: " << path_ << ":" << line_ << ": a line longer than "
                          << kMaxTraceLineBytes << " characters, more than any trace's\n";
                status_ = 2;
                return false;
            }
            if (text.find_first_not_of(" \t\r") != std::string::npos) return true;
        }
        return false;
    }

    // One line, without its end; only its first kMaxTraceLineBytes + 1 characters are
    // kept. A read that fails part way (the stream catches the error) ends the reading,
    // said once with status 2.
    bool readLine(std::string& text) {
        text.clear();
        char c = 0;
        bool any = false;
        while (in_.get(c) && c != '\n') {
            any = true;
            if (text.size() <= kMaxTraceLineBytes) text += c;
        }
        if (in_.bad()) {
            std::cerr << "quillibrant-sim: " << path_ << ": cannot read the trace (" << std::strerror(errno) << ")\n";
            status_ = 2;
            return false;
        }
        return any || c == '\n';
    }

    std::string path_;
    std::ifstream in_;
    long line_ = 0;
    int status_ = 0;
};

// The trace on standard output, in large blocks: a write per line would cost more than
// the line.
class StandardOutput final : public quill::TraceSink {
public:
    void lineAdded() override {
        if (lines.size() >= kBlock) write();
    }
    void flush() {
        write();
        std::cout.flush();
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    void write() {
        std::cout.write(lines.data(), static_cast<std::streamsize>(lines.size()));
        lines.clear();
    }
};

}  // namespace

int main(int argc, char** argv) {
    quill::SimOptions options;
    bool trace = false, force = false, json = false;
    std::string levels, levelsLink, scriptPath, expectPath, verifyLink;
    double startLevel = 0, startupSeconds = -1;  // as given, or not given
    quill::cli::CommandLine cli("quillibrant-sim", kHead, kTail);
    cli.text("--levels", "FILE", "level file to load instead of assets/level1.txt", levels)
        .text("--levels-link", "TEXT", "play the levels of a level link instead", levelsLink, "a level link")
        .whole("--start-level", "N", "a level number from 1 to " + std::to_string(quill::kLastLevel),
               "begin play at level N (1.." + std::to_string(quill::kLastLevel) + ")", 1, quill::kLastLevel,
               startLevel)
        .flag("--screens", "run the title and intro screens first", options.screens)
        .number("--startup-seconds", "S", "a number of seconds (0 or more)",
                "start-up time already on the clock when the screens begin", 0, 1e6, startupSeconds)
        .flag("--trace", "write one JSON object per displayed frame to standard output", trace)
        .whole("--frames", "N", "a whole number of frames", "stop after N frames", 0, 1e12,
               options.maxFrames)
        .text("--expect", "TRACE",
              "compare every frame with TRACE (a trace of the real game or of\n"
              "this simulator); exit 1 at the first frame that differs",
              expectPath, "a trace file")
        .flag("--force", "replay a recording made on other levels", force)
        .text("--verify-link", "TEXT",
              "play a run link again (on its own levels, or the game's, or --levels)\n"
              "and say what it verified: exit 0 verified, 1 not, 2 refused",
              verifyLink, "a run link")
        .flag("--json", "with --verify-link: the verdict as one JSON object on standard output", json)
        .argument("script", scriptPath, false);
    if (const auto status = cli.parse(argc, argv)) return *status;
    const bool clockOptionGiven = startLevel != 0 || startupSeconds >= 0;
    if (startLevel != 0) options.startLevel = static_cast<int>(startLevel);
    if (startupSeconds >= 0) options.startupSeconds = startupSeconds;
    // A level file named on the command line must be there: a typo would otherwise run
    // a room with nothing in it (the game's own loader reports nothing).
    if (!levels.empty() && !levelsLink.empty()) return cli.fail("--levels and --levels-link do not go together");
    if (!verifyLink.empty() && !scriptPath.empty()) return cli.fail("--verify-link takes no script");
    if (json && verifyLink.empty()) return cli.fail("--json goes with --verify-link");
    if (verifyLink.empty() && scriptPath.empty()) return cli.fail("no script given");
    std::string levelsName = levels.empty() ? options.paths.levels : levels;
    if (!levelsLink.empty()) {
        std::string problem;
        options.levels = quill::readLevelLink(levelsLink, problem);
        if (!options.levels) {
            std::cerr << "quillibrant-sim: " << problem << '\n';
            return 2;
        }
        levelsName = "the level link";
    } else {
        std::string problem;
        const auto text = quill::readLevelText(levelsName, problem);
        if (!text && !levels.empty()) return cli.cannotRead(levels, "level file", problem);
        options.levels = text ? quill::levelNumbers(*text) : quill::LevelNumbers{};
    }

    if (!verifyLink.empty()) {
        // A link refused before it is played: one line, status 2 (as JSON with --json).
        const auto refuse = [&](const std::string& why) {
            if (json) std::cout << "{\"verified\":false,\"refused\":" << quill::web::quoted(why) << "}\n";
            else std::cerr << "quillibrant-sim: " << why << '\n';
            return 2;
        };
        std::string problem;
        const auto run = quill::readRunLink(verifyLink, problem);
        if (!run) return refuse(problem);
        // Levels named on the command line are the ones to verify on: a link that carries
        // others is not a run on them.
        if (run->levels && (!levels.empty() || !levelsLink.empty()) && !(*run->levels == *options.levels))
            return refuse(levelsName + ": the run link carries its own levels (SHA-256 " +
                          quill::levelsSha256(*run->levels) + "), not these (SHA-256 " +
                          quill::levelsSha256(*options.levels) + ")");
        const std::string shipped = quill::levelsSha256(quill::readLevelNumbers(options.paths.levels));
        const quill::RunVerdict verdict = quill::verifyRun(*run, *options.levels, shipped);
        if (verdict.kind == quill::RunVerdict::Kind::OtherLevels) return refuse(verdict.text);
        std::cout << (json ? quill::verdictJson(verdict) : verdict.text) << '\n';
        return verdict.kind == quill::RunVerdict::Kind::Verified ? 0 : 1;
    }

    std::string error;
    const auto script = quill::loadScript(scriptPath, error);
    if (!script) {
        std::cerr << "quillibrant-sim: " << error << '\n';
        return 2;
    }
    if (const auto& header = script->recording) {
        // A recording starts on the title, with the clock its header gives.
        if (clockOptionGiven)
            return cli.fail("--start-level and --startup-seconds do not go with a recording "
                            "(it starts on the title, its first line sets the clock)");
        if (!force && !quill::recordingFitsLevels(*header, scriptPath, levelsName, *options.levels, error)) {
            std::cerr << "quillibrant-sim: " << error << '\n';
            return 2;
        }
        options.screens = true;
        options.startupSeconds = header->startupSeconds;
        options.startLevel = header->startLevel;
    }
    Expectation expectation;
    if (std::string problem; !expectPath.empty() && !expectation.open(expectPath, problem)) {
        std::cerr << "quillibrant-sim: " << expectPath << ": cannot read the trace (" << problem << ")\n";
        return 2;
    }

    quill::Simulation sim(options);
    std::ios::sync_with_stdio(false);
    StandardOutput out;
    out.lines.reserve(64 * 1024 + 4096);
    if (trace) sim.runner().trace(&out);
    for (const quill::ScriptCommand& command : script->commands) {
        const bool more = sim.apply(command, [&](const quill::Simulation& s) {
            if (!expectPath.empty() && !expectation.failed()) expectation.frame(s);
        });
        if (!more || expectation.failed()) break;
    }
    out.flush();
    return expectPath.empty() ? 0 : expectation.finish(sim.frames());
}
