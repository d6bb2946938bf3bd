// RecordingTest.cpp — recordings of the real game, headless: the real game's session (the
// very code `quillibrant --record --trace --replay` runs) feeds a Game on the headless
// platform its replay's input and records and traces every frame it shows, and its
// recording must replay in the simulator to the same trace, frame for frame. Also the
// SHA-256 that names the level file, and the trace comparison.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Replay.h"
#include "TestLevels.h"
#include "platform/scripted/Simulation.h"
#include "record/Recorder.h"
#include "record/Session.h"
#include "record/Sha256.h"
#include "record/TraceCompare.h"
#include "links/LevelLink.h"

namespace quill {
namespace {

// A front end with no window for the session's loop: the headless game's own input
// queue (empty: the replay plays) and sound device.
class Headless final : public FrontEnd {
public:
    explicit Headless(Simulation& sim) : sim_(sim) {}
    FrameInput nextFrame() override { return sim_.input.nextFrame(music()); }
    void takeEvents(std::vector<Event>&) override {}
    SoundStatus music() const override { return sim_.music(); }
    void show(const FrameInput&, const FrameOutput& output, const GameState&) override { sim_.sounds.play(output); }

private:
    Simulation& sim_;
};

namespace fs = std::filesystem;
using testlevels::LevelBlock;
using testlevels::TempDir;

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Sha256, KnownSums) {
    struct Case {
        std::string bytes;
        const char* sum;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const Case& c : cases) EXPECT_EQ(sha256Hex(c.bytes), c.sum) << c.bytes.size() << " bytes";

    TempDir dir;
    EXPECT_EQ(levelsSha256(readLevelNumbers((dir.path() / "missing").string())), "none");
}

// A recording names its levels by the SHA-256 of their tidy text: the same sum for a file
// in any layout and for its link, and for the shipped file (which is tidy already) the
// sum of the file itself, so that recordings made before keep their header.
TEST(LevelsSha256, ALevelFileInAnyLayoutAndItsLinkNameTheSameLevels) {
    TempDir dir;
    const std::vector<LevelBlock> blocks = testlevels::fiveLevels(testlevels::openRoom(), 3, testlevels::room(2, 1, 5, 10, 6, 9, 8, 10));
    const std::string tidy = dir.write("tidy.txt", testlevels::format(blocks));
    const std::string sum = testsupport::fileSha256(tidy);
    for (const testlevels::Layout layout : {testlevels::Layout::OneLine, testlevels::Layout::OnePerLine,
                                            testlevels::Layout::Ragged}) {
        const LevelNumbers levels = readLevelNumbers(dir.write("untidy.txt", testlevels::format(blocks, layout)));
        EXPECT_EQ(levelsSha256(levels), sum) << static_cast<int>(layout);
        std::string problem;
        EXPECT_EQ(levelsSha256(*readLevelLink(*levelLink(levels), problem)), sum) << problem;
    }
    const std::string shipped = std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt";
    EXPECT_EQ(levelsSha256(readLevelNumbers(shipped)), testsupport::fileSha256(shipped));
}

TEST(TraceCompare, NamesEveryFieldThatDiffersHashFirst) {
    const std::string expected =
        R"({"frame":3,"player":{"x":1.5,"cell":[0,32]},"pieces":[{"visible":false}],"hash":"ab"})";
    const std::string got =
        R"({"frame":3,"player":{"x":2,"cell":[0,32]},"pieces":[{"visible":true}],"hash":"cd","new":1})";
    std::string error;
    const auto want = flattenTraceLine(expected, error);
    const auto have = flattenTraceLine(got, error);
    ASSERT_TRUE(want && have) << error;
    const auto d = compareTraceFields(*want, *have);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].field, "hash");
    EXPECT_EQ(d[0].expected, "\"ab\"");
    EXPECT_EQ(d[1].field, "player.x");
    EXPECT_EQ(d[1].got, "2");
    EXPECT_EQ(d[2].field, "pieces[0].visible");
    EXPECT_EQ(d[3].field, "new");
    EXPECT_EQ(d[3].expected, "(absent)");
    EXPECT_TRUE(compareTraceFields(*want, *want).empty());

    for (const char* bad : {"", "[1]", R"({"a":1)", R"({"a":})", R"({"a":"x)", R"({"a":1} x)"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(flattenTraceLine(bad, error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

// ---------------------------------------------------------------------------------------
// The session records what the rules saw.

class SessionRecording : public ::testing::Test {
protected:
    SessionRecording() {
        LevelBlock room;
        room.floorRow(11).setHeader({0, 0, 0, 14, 10, 4, 10, 9, 10});
        paths_.levels = dir_.write("levels.txt", testlevels::format(std::vector<LevelBlock>(5, room)));
    }

    // Runs the real game's session on the headless platform, replaying `input` from the
    // title, recording and tracing it. Returns the trace lines.
    std::vector<std::string> runSession(const std::string& input) {
        SessionOptions options;
        options.replay = dir_.write("input.txt", input);
        options.record = (dir_.path() / "game.rec").string();
        options.trace = (dir_.path() / "game.trace").string();
        {
            Session session;
            std::string error;
            EXPECT_TRUE(session.open(options, paths_.levels, readLevelNumbers(paths_.levels), 0, error)) << error;
            // The game from its start-up, the title first, in a front end with no window:
            // the session's own loop plays it.
            SimOptions headless;
            headless.paths = paths_;
            headless.screens = true;
            Simulation game(headless);
            Headless frontEnd(game);
            session.run(game.game, frontEnd);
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

TEST_F(SessionRecording, TheRecordingReplaysToTheSameTraceFrameForFrame) {
    const std::vector<std::string> trace = runSession(kBusyInput);
    ASSERT_EQ(trace.size(), 241u) << "every frame up to the close";
    EXPECT_NE(trace.back().find("\"quitRequested\":true"), std::string::npos);

    const std::vector<std::string> replayed = simulate(recording());
    ASSERT_EQ(replayed.size(), trace.size());
    for (std::size_t i = 0; i < trace.size(); ++i) ASSERT_EQ(replayed[i], trace[i]) << "frame " << i + 1;
    // And the simulator plays the input itself as the window played it.
    EXPECT_EQ(simulate(dir_.path() / "input.txt"), trace);
}

TEST_F(SessionRecording, TheRecordingSaysWhatAReplayCouldNotKnow) {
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

TEST_F(SessionRecording, AReplayOnOtherLevelsIsRefusedUnlessForced) {
    runSession("frames 5\n");
    const std::string sum = testsupport::fileSha256(paths_.levels);
    LevelBlock other;
    other.floorRow(10);
    const std::string otherLevels = dir_.write("other.txt", testlevels::format({other}));

    SessionOptions options;
    options.replay = recording().string();
    Session refused;
    std::string error;
    EXPECT_FALSE(refused.open(options, otherLevels, readLevelNumbers(otherLevels), 0, error));
    EXPECT_NE(error.find(recording().string() + ": recorded on other levels"), std::string::npos) << error;
    EXPECT_NE(error.find(sum), std::string::npos) << error;
    EXPECT_NE(error.find(testsupport::fileSha256(otherLevels)), std::string::npos) << error;
    EXPECT_NE(error.find("--force"), std::string::npos) << error;

    options.force = true;
    Session forced;
    EXPECT_TRUE(forced.open(options, otherLevels, readLevelNumbers(otherLevels), 0, error)) << error;
}

TEST_F(SessionRecording, AFileThatCannotBeUsedStopsTheStartWithItsName) {
    struct Case {
        SessionOptions options;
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
        Session session;
        std::string error;
        EXPECT_FALSE(session.open(c.options, paths_.levels, readLevelNumbers(paths_.levels), 0, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace quill
