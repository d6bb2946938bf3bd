// DesktopGameTest.cpp — the desktop game's own files, headless: the very code
// `quillibrant --record --trace --replay` runs feeds the frame runner its replay's input
// and records and traces every frame, and its recording must replay in the simulator to
// the same trace, frame for frame; a file that cannot be used stops the start with its
// name; and the best run is kept on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Replay.h"
#include "TestLevels.h"
#include "platform/scripted/RunCheck.h"
#include "platform/scripted/Simulation.h"
#include "platform/sfml/BestRun.h"
#include "platform/sfml/Desktop.h"
#include "record/Racing.h"
#include "runner/FrameRunner.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using testlevels::LevelBlock;
using testlevels::TempDir;

const std::string kRoot = QUILL_SOURCE_DIR;

// The player's input where nobody plays: never asked for, as a replay plays.
class NoPlayer final : public InputSource {
public:
    bool next(SoundStatus, FrameInput&) override { return false; }
};

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DesktopRecording : public ::testing::Test {
protected:
    DesktopRecording() {
        LevelBlock room;
        room.floorRow(11).setHeader({0, 0, 0, 14, 10, 4, 10, 9, 10});
        paths_.levels = dir_.write("levels.txt", testlevels::format(std::vector<LevelBlock>(5, room)));
    }

    // Runs the desktop game's files on a headless front end, replaying `input` from the
    // title, recording and tracing it. Returns the trace lines.
    std::vector<std::string> runSession(const std::string& input) {
        DesktopFiles options;
        options.replay = dir_.write("input.txt", input);
        options.record = (dir_.path() / "game.rec").string();
        options.trace = (dir_.path() / "game.trace").string();
        {
            DesktopGame session;
            std::string error;
            const LevelNumbers levels = readLevelNumbers(paths_.levels);
            EXPECT_TRUE(session.open(options, paths_.levels, levels, 0, error)) << error;
            // The game from its start-up, the title first, with no window: the frames the
            // window's loop runs.
            HeadlessDevices devices;
            FrameRunner runner(devices);
            runner.start(paths_, GameStart{levels, session.startLevel(), true});
            NoPlayer nobody;
            session.attach(runner, nobody);
            while (runner.runFrame()) session.frameShown();
        }
        return linesOf(options.trace);
    }

    // The simulator's trace of a script: a recording by its header, a plain script from
    // the title.
    std::vector<std::string> simulate(const fs::path& file) {
        std::string error;
        const auto script = loadScript(file.string(), error);
        EXPECT_TRUE(script.has_value()) << error;
        if (!script) return {};
        Simulation sim(testsupport::optionsToReplay(*script, file.string(), paths_));
        std::vector<std::string> trace;
        sim.run(*script, [&](const Simulation& s) { trace.push_back(s.traceLine()); });
        return trace;
    }

    fs::path recording() const { return dir_.path() / "game.rec"; }

    TempDir dir_;
    AssetPaths paths_;
};

// Events arrive in bursts (several in one frame, taken one a frame, the keys held at once),
// the clock stands just short of the title's end and then jumps past it, the focus goes
// and comes back with a key held through it, an unnamed key and an event the game does not
// name arrive, and the window is closed.
const char* const kBusyInput =
    "frames 100\n"
    "clock 3.9999\n"
    "frames 30\n"                 // the title ends by the clock, 101 frames in
    "press Right Space X\n"       // three presses at once: the intro ends on the first
    "frames 40\n"
    "release Space X\n"
    "frames 20\n"
    "event lostfocus\n"
    "press Left\n"                // held again at once, though the lost focus comes first
    "frames 10\n"
    "event keypress Unknown\n"
    "event other\n"
    "event gainedfocus\n"
    "event mousepress\n"
    "frames 10\n"
    "release Left Right\n"
    "frames 30\n"
    "event closed\n"
    "frames 100\n";

TEST_F(DesktopRecording, TheRecordingReplaysToTheSameTraceFrameForFrame) {
    const std::vector<std::string> trace = runSession(kBusyInput);
    ASSERT_EQ(trace.size(), 241u) << "every frame up to the close";
    EXPECT_NE(trace.back().find("\"quitRequested\":true"), std::string::npos);

    const std::vector<std::string> replayed = simulate(recording());
    ASSERT_EQ(replayed.size(), trace.size());
    for (std::size_t i = 0; i < trace.size(); ++i) ASSERT_EQ(replayed[i], trace[i]) << "frame " << i + 1;
    // And the simulator plays the input itself as the window played it.
    EXPECT_EQ(simulate(dir_.path() / "input.txt"), trace);
}

TEST_F(DesktopRecording, TheRecordingSaysWhatAReplayCouldNotKnow) {
    runSession(kBusyInput);
    const std::vector<std::string> lines = linesOf(recording());
    ASSERT_FALSE(lines.empty());
    std::string error;
    const auto script = loadScript(recording().string(), error);
    ASSERT_TRUE(script.has_value()) << error;
    ASSERT_TRUE(script->recording.has_value());
    EXPECT_EQ(script->recording->levelsSha256, testsupport::fileSha256(paths_.levels));
    EXPECT_EQ(script->recording->startupSeconds, 0.0);

    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // The clock jumped past the title's end where a replay's clock would not have.
    EXPECT_NE(text.find("frames 101\nclock 4.0082"), std::string::npos) << text;
    // Three presses arrived together: all three keys held on the frame the first is taken.
    EXPECT_NE(text.find("event keypress Right\nheld X Space Right\n"), std::string::npos) << text;
    EXPECT_NE(text.find("event keypress Space\nframes 1\nevent keypress X\n"), std::string::npos) << text;
    // Left went down after the focus was lost, before the loss was taken.
    EXPECT_NE(text.find("event lostfocus\nheld Left\n"), std::string::npos) << text;
    EXPECT_NE(text.find("event keypress Unknown\nframes 1\nevent other\n"), std::string::npos) << text;
    EXPECT_NE(text.find("event closed\nframes 1\n"), std::string::npos) << text;
    EXPECT_EQ(lines.back(), "frames 1") << "nothing after the frame that took the close";
}

TEST_F(DesktopRecording, AReplayOnOtherLevelsIsRefusedUnlessForced) {
    runSession("frames 5\n");
    const std::string sum = testsupport::fileSha256(paths_.levels);
    LevelBlock other;
    other.floorRow(10);
    const std::string otherLevels = dir_.write("other.txt", testlevels::format({other}));

    DesktopFiles options;
    options.replay = recording().string();
    DesktopGame refused;
    std::string error;
    EXPECT_FALSE(refused.open(options, otherLevels, readLevelNumbers(otherLevels), 0, error));
    EXPECT_NE(error.find(recording().string() + ": recorded on other levels"), std::string::npos) << error;
    EXPECT_NE(error.find(sum), std::string::npos) << error;
    EXPECT_NE(error.find(testsupport::fileSha256(otherLevels)), std::string::npos) << error;
    EXPECT_NE(error.find("--force"), std::string::npos) << error;

    options.force = true;
    DesktopGame forced;
    EXPECT_TRUE(forced.open(options, otherLevels, readLevelNumbers(otherLevels), 0, error)) << error;
}

TEST_F(DesktopRecording, AFileThatCannotBeUsedStopsTheStartWithItsName) {
    struct Case {
        DesktopFiles options;
        std::string says;
    };
    const std::string folder = dir_.path().string();
    const std::string cut = dir_.write("cut.rec", "recording 1 levels-sha256 none startup-seconds 0\nframes 2");
    Case cases[3];
    cases[0].options.record = folder + "/no/such/folder/game.rec";
    cases[0].says = cases[0].options.record + ": cannot write the recording";
    cases[1].options.trace = folder;
    cases[1].says = folder + ": cannot write the trace";
    cases[2].options.replay = cut;
    cases[2].says = cut + ":2: the recording is cut short";
    for (const Case& c : cases) {
        DesktopGame session;
        std::string error;
        EXPECT_FALSE(session.open(c.options, paths_.levels, readLevelNumbers(paths_.levels), 0, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}


Script load(const std::string& path) {
    std::string error;
    const auto script = loadScript(path, error);
    EXPECT_TRUE(script.has_value()) << error;
    return script.value_or(Script{});
}

const LevelNumbers& shipped() {
    static const LevelNumbers levels = readLevelNumbers(kRoot + "/assets/level1.txt");
    return levels;
}

// The racer's own game, recorded as it goes: a whole run is kept as the best when there
// is none or it is faster, the run kept on disk checks as verified, and the timer's splits
// show the difference from the best's.
TEST(BestRun, TheBestRunIsKeptWhenItIsFasterAndChecksOut) {
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    const std::string sha = levelsSha256(shipped());
    const auto play = [&](RacingOptions racing, const Script& script) {
        SimOptions options;
        options.levels = shipped();
        options.screens = true;
        options.startupSeconds = script.recording ? script.recording->startupSeconds : 0;
        Simulation sim(options);
        sim.runner().race(std::move(racing));
        std::optional<quill::Run> best;
        sim.run(script, [&](const Simulation&) {
            if (auto b = sim.runner().racing()->newBest()) best = b;
        });
        return std::make_pair(best, sim.runner().racing()->timerLines());
    };
    RacingOptions first;
    first.timer = true;
    first.levelsSha256 = sha;
    EXPECT_FALSE(loadBestRun(sha).run.has_value());
    const auto [kept, lines] = play(first, load(kRoot + "/examples/whole-game.rec"));
    ASSERT_TRUE(kept.has_value()) << "the first whole run is the best";
    EXPECT_EQ(verifyRun(*kept, shipped(), sha).kind, RunVerdict::Kind::Verified);
    std::string error;
    ASSERT_TRUE(saveBestRun(*kept, error)) << error;
    EXPECT_EQ(bestRunPath(sha), dir.path().string() + "/quillibrant/best/" + sha + ".run");
    const std::optional<quill::Run> loaded = loadBestRun(sha).run;
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->splits, kept->splits);
    EXPECT_EQ(lines.size(), 7u) << "the time and six splits";

    RacingOptions again = first;
    again.best = loaded;
    const auto [notBetter, compared] = play(again, load(kRoot + "/examples/whole-game.rec"));
    EXPECT_FALSE(notBetter.has_value()) << "the same time is no new best";
    ASSERT_EQ(compared.size(), 7u);
    EXPECT_NE(compared[2].text.find("+0.00 s"), std::string::npos) << compared[2].text;
    unsetenv("XDG_DATA_HOME");
}

// A kept best that this game cannot take is never lost: it is moved aside once, under a
// name that says why, byte for byte, the player is told, and a new best is kept beside it.
TEST(BestRun, AFileThatIsNoBestRunIsKeptAsideNeverReplaced) {
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    const std::string sha = levelsSha256(shipped());
    const std::string path = bestRunPath(sha);
    const quill::Run whole = runOf(load(kRoot + "/examples/whole-game.rec"), shipped(), false);
    const std::string link = runLink(whole);
    std::string changed = link;
    changed[40] = changed[40] == 'A' ? 'B' : 'A';
    testlevels::LevelBlock other;
    other.floorRow(10);
    quill::Run elsewhere = whole;
    elsewhere.header.levelsSha256 = levelsSha256(levelNumbers(testlevels::format({other})));
    const quill::Run part = runOf(load(kRoot + "/examples/level3.txt"), shipped(), false);
    struct Case {
        const char* name;
        std::string text;    // the file's bytes ("" with `folder`: a folder in its place)
        bool folder;
        const char* aside;   // the name it is kept under
    } cases[] = {
        {"cut short", link.substr(0, link.size() / 2) + "\n", false, ".broken"},
        {"one character changed", changed + "\n", false, ".broken"},
        {"not a link at all", "hello\n", false, ".broken"},
        {"a later version", "7" + link.substr(1) + "\n", false, ".later-version"},
        {"a run on other levels", runLink(elsewhere) + "\n", false, ".other-levels"},
        {"not a whole run", runLink(part) + "\n", false, ".not-whole"},
        {"a folder", "", true, ".unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path() / "quillibrant");
        fs::create_directories(fs::path(path).parent_path());
        if (c.folder) fs::create_directory(path);
        else std::ofstream(path, std::ios::binary) << c.text;
        std::ofstream(path + ".new") << "half";
        const KeptBest kept = loadBestRun(sha);
        EXPECT_FALSE(kept.run.has_value());
        EXPECT_NE(kept.note.find(path + c.aside), std::string::npos) << kept.note;
        EXPECT_FALSE(fs::exists(path + ".new")) << "a save's leftover is removed";
        if (c.folder) EXPECT_TRUE(fs::is_directory(path + c.aside));
        else EXPECT_EQ(readLevelText(path + c.aside).value_or("?"), c.text) << "kept byte for byte";
        // The next whole run is kept beside it; the one moved aside stays; the next start
        // finds the new best and says nothing.
        std::string error;
        ASSERT_TRUE(saveBestRun(whole, error)) << error;
        EXPECT_TRUE(fs::exists(path + c.aside));
        const KeptBest next = loadBestRun(sha);
        EXPECT_TRUE(next.run.has_value());
        EXPECT_EQ(next.note, "");
    }
    // Kept aside once: a second file that cannot be read takes the next name, and the
    // first stays as it was.
    std::ofstream(path) << "first\n";
    EXPECT_NE(loadBestRun(sha).note.find(path + ".broken"), std::string::npos);
    std::ofstream(path) << "again\n";
    EXPECT_NE(loadBestRun(sha).note.find(path + ".broken.2"), std::string::npos);
    EXPECT_EQ(readLevelText(path + ".broken").value_or("?"), "first\n");
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace quill
