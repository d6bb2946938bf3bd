// RecordingTest.cpp — what names a recording's levels (the SHA-256 of their tidy text),
// and the trace comparison that holds a replay to a recorded game. The desktop's own
// recording of a game is tested with the desktop (tests/platform/DesktopGameTest.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Replay.h"
#include "TestLevels.h"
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

}  // namespace
}  // namespace quill
