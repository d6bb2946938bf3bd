// LimitsTest.cpp — what any text may cost: every reader has a cap and refuses beyond it
// in one line before doing the work (a level file, a script or recording, a level link, a
// run link), a run holds at most an hour of frames, and a ghost keeps what it needs per
// room however long the run stays in one.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "links/LevelLink.h"
#include "record/Ghost.h"
#include "record/RunLink.h"
#include "sim/Script.h"
#include "world/LevelFile.h"

namespace quill {
namespace {

const std::string kRoot = QUILL_SOURCE_DIR;

TEST(Limits, ALevelFileIsReadUpToOneMebibyte) {
    testsupport::TempDir dir;
    const std::string whole(std::size_t{1} << 20, ' ');
    std::string problem;
    EXPECT_TRUE(readLevelText(dir.write("whole.txt", whole), problem).has_value()) << problem;
    EXPECT_FALSE(readLevelText(dir.write("over.txt", whole + "1"), problem).has_value());
    EXPECT_EQ(problem, "it holds more than 1 MiB, the most this may be");
    EXPECT_TRUE(readLevelNumbers(dir.path() / "over.txt").values.empty()) << "read as a file that is not there";
}

std::string repeated(const std::string& line, std::size_t times) {
    std::string text;
    text.reserve(line.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += line;
    return text;
}

TEST(Limits, AScriptHoldsAnHourOfFramesInCommandsAndLinesOfBoundedLength) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // nullptr: read
    } cases[] = {
        {"an hour", "frames 432000\n", nullptr},
        {"an hour in two lines", "frames 400000\npress Left\nframes 32000\n", nullptr},
        {"a frame more", "frames 432001\n", "s:1: bad frame count '432001' (a whole number from 0 to 432000"},
        {"a frame more in all", "frames 400000\nframes 32001\n", "s:2: the script runs past an hour of play"},
        {"a long line", "frames 1\n" + std::string(5000, ' ') + "frames 1\n", "s:2: the line is longer than 4096"},
        {"a long comment", "# " + std::string(4095, 'x') + "\n", "s:1: the line is longer than 4096"},
        {"four commands a frame of an hour", repeated("held\n", 1'728'000), nullptr},
        {"a command more", repeated("held\n", 1'728'001),
         "s:1728001: the script holds more than 1728000 commands (four for each frame of an hour)"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::string error;
        const auto script = parseScript(in, "s", error);
        EXPECT_EQ(script.has_value(), c.error == nullptr) << c.name << ": " << error;
        if (c.error != nullptr) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        }
    }
}

TEST(Limits, ARunLinkHoldsAnHourOfPlayAndIsRefusedBeyondBeforeItIsPlayed) {
    // The encoder writes any run; the reader takes no more than an hour of frames. (An
    // 89-character link saying `frames 1000000000` kept a verifier busy for minutes.)
    const auto runOfFrames = [](std::initializer_list<long> counts) {
        quill::Run run;
        run.header.levelsSha256 = "none";
        for (const long n : counts) {
            ScriptCommand c;
            c.kind = ScriptCommand::Kind::Frames;
            c.frames = n;
            run.commands.push_back(c);
        }
        return run;
    };
    std::string problem;
    EXPECT_TRUE(readRunLink(runLink(runOfFrames({432'000})), problem).has_value()) << problem;
    for (const quill::Run& run : {runOfFrames({1'000'000'000}), runOfFrames({432'000, 1}), runOfFrames({300'000, 200'000})}) {
        const std::string link = runLink(run);
        EXPECT_LT(link.size(), 100u);
        EXPECT_FALSE(readRunLink(link, problem).has_value());
        EXPECT_EQ(problem, "the run is longer than an hour of play (more than 432000 frames), the most a run may hold");
    }
}

TEST(Limits, ALinkLongerThanAnyIsRefusedUnread) {
    std::string problem;
    EXPECT_FALSE(readLevelLink("1" + std::string(kMaxLevelLinkChars, 'A'), problem).has_value());
    EXPECT_EQ(problem, "the text is longer than any level link (more than 512 KiB)");
    EXPECT_FALSE(readRunLink("1" + std::string(kMaxRunLinkChars, 'A'), problem).has_value());
    EXPECT_EQ(problem, "the text is longer than any run link (more than 1 MiB)");
}

// The heap in use, in bytes (large blocks are mapped on their own).
std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST(Limits, AGhostKeepsWhatItNeedsPerRoomNotEveryFramesInput) {
    // Into room 1, then standing there for most of an hour: the ghost keeps the room's
    // first state and where the recording stood, whatever the room's length.
    const LevelNumbers levels = readLevelNumbers(kRoot + "/assets/level1.txt");
    std::istringstream text(
        "recording 1 levels-sha256 none startup-seconds 0\n"
        "event keypress Enter\nframes 1\nevent keyrelease Enter\nframes 400000\n");
    std::string error;
    const std::optional<Script> recording = parseScript(text, "long", error);
    ASSERT_TRUE(recording.has_value()) << error;
    const std::size_t before = heapInUse();
    const Ghost ghost = Ghost::ofRecording(*recording, levels);
    const std::size_t kept = heapInUse() - before;
    EXPECT_TRUE(ghost.hasRoom(1));
    EXPECT_LT(kept, std::size_t{1} << 20) << "bytes kept by the ghost of one room of 400,000 frames";
    std::printf("[ ghost    ] one room of 400,000 frames: %zu bytes kept\n", kept);
}

}  // namespace
}  // namespace quill
