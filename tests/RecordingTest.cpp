// RecordingTest.cpp — what names a recording's levels (the SHA-256 of their tidy text),
// the trace comparison that holds a replay to a recorded game, and the recorder on a full
// disk and at its hour's end. The desktop's own recording of a game is tested with the
// desktop (tests/platform/DesktopGameTest.cpp).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Replay.h"
#include "TestLevels.h"
#include "platform/scripted/Simulation.h"
#include "record/Recorder.h"
#include "record/Sha256.h"
#include "record/TraceCompare.h"
#include "links/LevelLink.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using testlevels::LevelBlock;
using testlevels::TempDir;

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

// Records the whole game's frames (played from its recording) into `path`, written out
// every 100 frames as the session writes it out twice a second. With `fullFrom` and
// `fullUntil`, no file may grow past `fullBytes` between those frames, as on a disk that
// fills up and frees again. Run in a child process: the limit is the process's.
void recordWholeGame(const std::string& path, long fullFrom = -1, long fullUntil = -1, rlim_t fullBytes = 0) {
    std::string error;
    const auto script = loadScript(std::string(QUILL_SOURCE_DIR) + "/examples/whole-game.rec", error);
    ASSERT_TRUE(script.has_value()) << error;
    SimOptions options = testsupport::optionsToReplay(*script, "whole-game.rec", AssetPaths{});
    Simulation sim(options);
    Recorder recorder;
    ASSERT_TRUE(recorder.open(path, script->recording->levelsSha256, 1, error)) << error;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    sim.run(*script, [&](const Simulation& s) {
        if (s.frames() == fullFrom || s.frames() == fullUntil) {
            limit.rlim_cur = s.frames() == fullFrom ? fullBytes : unlimited;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        recorder.frame(s.lastInput(), s.lastOutput().readClock);
        if (s.frames() % 100 == 0) recorder.flush();
    });
}

TEST(RecorderOnAFullDisk, WhatIsOnDiskIsAWholeRecordingOfTheFirstFramesOrNothing) {
    // The disk fills (no file may grow) at frame 1000 and frees again at frame 2000, with
    // the file then holding none of the recording, part of its header, or part of a line.
    // Before, the lines of the full seconds were lost and the later ones written after
    // them: a file without its header, or one that plays a different game.
    TempDir dir;
    const std::string whole = (dir.path() / "whole.rec").string();
    recordWholeGame(whole);
    std::ifstream in(whole);
    const std::string wholeText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(wholeText.size(), 4000u);
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails (EFBIG) instead
    for (const rlim_t full : {rlim_t{0}, rlim_t{60}, rlim_t{1500}, rlim_t{2000}, rlim_t{2500}, rlim_t{3000}}) {
        const std::string path = (dir.path() / ("full-" + std::to_string(full) + ".rec")).string();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            recordWholeGame(path, full == 0 ? 1 : 1000, 2000, full);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the recording process, full at " << full;
        std::ifstream kept(path);
        const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(wholeText.compare(0, text.size(), text), 0) << "full at " << full << ": not the start of the recording:\n"
                                                             << text.substr(0, 400);
        if (text.empty()) {
            EXPECT_FALSE(fs::exists(path)) << "full at " << full << ": nothing whole written, no file left";
            continue;
        }
        EXPECT_EQ(text.back(), '\n') << "full at " << full << ": whole lines only";
        std::string error;
        const auto prefix = loadScript(path, error);
        ASSERT_TRUE(prefix.has_value()) << error;
        EXPECT_TRUE(prefix->recording.has_value()) << "full at " << full << ": the header first";
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

TEST(RecorderOnAFullDisk, AWriteThatFailsIsSaidOnceAndEndsTheRecording) {
    // /dev/full: every write fails with "No space left on device".
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open("/dev/full", "none", 1, error)) << error;
    testing::internal::CaptureStderr();
    FrameInput input;
    for (int i = 0; i < 300; ++i) {
        recorder.frame(input, false);
        if (i % 100 == 99) {
            EXPECT_FALSE(recorder.flush());
        }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(recorder.stopped());
    EXPECT_EQ(said, "quillibrant: /dev/full: cannot write the recording (No space left on device), so it stops here; "
                    "nothing of it was kept\n");
}

TEST(RecorderOnAFullDisk, ARecordingEndsAfterAnHourOfPlayAndReplays) {
    // The most a script may hold: a longer recording could not be replayed.
    TempDir dir;
    const std::string path = (dir.path() / "long.rec").string();
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, "none", 1, error)) << error;
    testing::internal::CaptureStderr();
    FrameInput input;
    for (long i = 0; i < kMaxScriptFrames + 500; ++i) {
        input.event = Event{i % 1000 == 0 ? EventType::Other : EventType::None, -1};
        recorder.frame(input, false);
        if (i % 60'000 == 0) recorder.flush();
    }
    recorder.flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillibrant: " + path + ": the recording stops after an hour of play (432000 frames), the most a "
              "recording may hold\n");
    EXPECT_TRUE(recorder.stopped());
    const auto script = loadScript(path, error);
    ASSERT_TRUE(script.has_value()) << error;
    long frames = 0;
    for (const ScriptCommand& c : script->commands) frames += c.frames;
    EXPECT_EQ(frames, kMaxScriptFrames);
}

}  // namespace
}  // namespace quill
