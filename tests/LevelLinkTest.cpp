// LevelLinkTest.cpp — a level file as a link: every file's numbers come back whole (the
// shipped file, negative and huge values, short and broken files), the tidy file of a
// link plays exactly as the original, the shipped file's link is short, and a broken or
// cut-short text is refused with its reason.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "LinkChanges.h"
#include "ScenarioSupport.h"
#include "TempDir.h"
#include "TestLevels.h"
#include "platform/scripted/Simulation.h"
#include "links/LevelLink.h"

namespace quill {
namespace {

using testsupport::TempDir;

const std::string kShipped = std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt";

struct FileCase {
    const char* name;
    std::string text;
    std::size_t numbers;  // how many the loader reads before it stops
};

std::vector<FileCase> files() {
    const std::vector<testlevels::LevelBlock> five =
        testlevels::fiveLevels(testlevels::openRoom(), 2, testlevels::room(4, 2, 1, 3, 17, 9, 12, 4));
    const std::vector<std::string> whole = testlevels::tokens(five);
    std::vector<std::string> broken = whole;
    broken[300] = "12abc";  // reading stops here: 300 numbers
    std::string negatives = testlevels::format({testlevels::room(-1, -7, -3, 0, -20, 5, 0, -1)});
    std::vector<std::string> huge = testlevels::tokens({testlevels::openRoom()});
    const char* const hugeHeader[] = {"2147483647", "-2147483648", "0", "1", "-1", "999999999", "-1000000000",
                                      "65536", "-65537"};
    for (int i = 0; i < kLevelHeaderValues; ++i) huge[static_cast<std::size_t>(i)] = hugeHeader[i];
    return {
        {"the shipped file", *readLevelText(kShipped), 5 * kLevelBlockValues},
        {"five rooms, one line each", testlevels::format(five, testlevels::Layout::OneLine), 5 * kLevelBlockValues},
        {"negative values", negatives, kLevelBlockValues},
        {"huge values", testlevels::join(huge), kLevelBlockValues},
        {"a short last block", testlevels::join(std::vector<std::string>(whole.begin(), whole.begin() + 400)), 400},
        {"a token that is not a number", testlevels::join(broken), 300},
        {"the first token not a number", "q 1 2 3\n", 0},
        {"an empty file", "", 0},
        {"tile codes of every size", "4 0 0 1 1 2 2 3 3 " + std::string("0 1 2 3 4 5 6 7 8 9 10 30 31 32 100 -1 ") +
                                         "2147483647 7 7 7\n", 29},
    };
}

TEST(LevelLink, EveryFilesNumbersComeBackWholeAndItsTidyFileReadsTheSame) {
    for (const FileCase& c : files()) {
        SCOPED_TRACE(c.name);
        const LevelNumbers numbers = levelNumbers(c.text);
        ASSERT_EQ(numbers.values.size(), c.numbers);
        const std::optional<std::string> link = levelLink(numbers);
        ASSERT_TRUE(link.has_value());
        EXPECT_EQ(link->front(), kLevelLinkVersion);
        EXPECT_EQ(link->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << "URL-safe: " << *link;
        std::string problem;
        const std::optional<LevelNumbers> back = readLevelLink(*link, problem);
        ASSERT_TRUE(back.has_value()) << problem;
        EXPECT_TRUE(*back == numbers);
        // The tidy file: 13 lines a block, as far as the last block goes, and the same
        // numbers read back.
        const std::string tidy = tidyLevelText(*back);
        EXPECT_TRUE(levelNumbers(tidy) == numbers);
        std::size_t lines = 0;
        for (char ch : tidy) lines += ch == '\n' ? 1 : 0;
        const std::size_t blocks = c.numbers / kLevelBlockValues, rest = c.numbers % kLevelBlockValues;
        const std::size_t restLines = rest == 0 ? 0 : rest <= kLevelHeaderValues ? 1 : 2 + (rest - kLevelHeaderValues - 1) / kGridColumns;
        EXPECT_EQ(lines, 13 * blocks + restLines);
    }
    // The shipped file is written tidy already: its link gives it back byte for byte.
    std::string problem;
    const LevelNumbers shipped = readLevelNumbers(kShipped);
    EXPECT_EQ(tidyLevelText(*readLevelLink(*levelLink(shipped), problem)), *readLevelText(kShipped));
}

TEST(LevelLink, TheShippedFilesLinkIsShort) {
    const std::optional<std::string> link = levelLink(readLevelNumbers(kShipped));
    ASSERT_TRUE(link.has_value());
    EXPECT_LE(link->size(), 700u);
    std::printf("[ link     ] the shipped file's link: %zu characters\n", link->size());
}

TEST(LevelLink, OneFileHasOneLink) {
    // The coder's last characters have slack: a decoder that took every text that decodes
    // read 167 one-character changes of the shipped file's link back as the same levels.
    // Each is refused now, or reads as other levels (whose link it is).
    const LevelNumbers shipped = readLevelNumbers(kShipped);
    const std::string link = *levelLink(shipped);
    long changes = 0, same = 0, others = 0;
    testsupport::forEachOneCharacterChange(link, [&](const std::string& changed) {
        ++changes;
        std::string problem;
        const std::optional<LevelNumbers> read = readLevelLink(changed, problem);
        if (!read) return;
        (*read == shipped ? same : others) += 1;
        EXPECT_EQ(levelLink(*read), changed) << "a link read is the link of what it holds";
    });
    EXPECT_EQ(same, 0) << "of " << changes << " one-character changes";
    std::printf("[ link     ] %ld one-character changes of the shipped link: %ld read as other levels, the rest refused\n",
                changes, others);
}

TEST(LevelLink, ALinkPlaysAsTheFileItCameFrom) {
    // A file in a ragged layout that stops at a bad token in its third room: the game on
    // the link's tidy file plays the very frames it plays on the file, from each level.
    TempDir dir;
    const std::vector<testlevels::LevelBlock> five = testlevels::fiveLevels(
        testlevels::openRoom(), 4, testlevels::room(1, 0, 6, 10, 5, 10, 15, 10));
    std::vector<std::string> tokens = testlevels::tokens(five);
    tokens[2 * kLevelBlockValues + 100] = "x";
    const std::string original = dir.write("ragged.txt", testlevels::join(tokens));
    std::string problem;
    const auto fromLink = readLevelLink(*levelLink(readLevelNumbers(original)), problem);
    ASSERT_TRUE(fromLink.has_value()) << problem;
    const std::string tidy = dir.write("tidy.txt", tidyLevelText(*fromLink));
    std::istringstream walk("press Right\nframes 40\npress Space X\nframes 40\n");
    const std::optional<Script> script = parseScript(walk, "walk", problem);
    ASSERT_TRUE(script.has_value()) << problem;
    for (int level = 1; level <= kLastLevel; ++level) {
        std::vector<std::string> traces[2];
        for (int k = 0; k < 2; ++k) {
            SimOptions options;
            options.paths.levels = k == 0 ? original : tidy;
            options.startLevel = level;
            Simulation sim(options);
            sim.run(*script, [&](const Simulation& s) { traces[k].push_back(s.traceLine()); });
        }
        EXPECT_EQ(traces[0], traces[1]) << "level " << level;
    }
}

TEST(LevelLink, ABrokenTextIsRefusedWithItsReason) {
    const std::string link = *levelLink(readLevelNumbers(kShipped));
    std::string changed = link;
    changed[40] = changed[40] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "the text is empty"},
        {"no version", link.substr(1), "the text is not a level link"},
        {"a later version", "2" + link.substr(1), "made by a later version of the game (link format 2)"},
        {"a space in it", link.substr(0, 50) + " " + link.substr(50), "a character that no level link has"},
        {"a percent-escape", link.substr(0, 50) + "%20", "a character that no level link has"},
        {"cut short by one", link.substr(0, link.size() - 1), "cut short"},
        {"cut in half", link.substr(0, link.size() / 2), "cut short"},
        {"only the version", "1", "cut short"},
        {"one character changed", changed, "changed or broken"},
        {"one character more", link + "A", "changed or broken"},
        {"two links run together", link + link.substr(1), "changed or broken"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(readLevelLink(c.text, problem).has_value()) << c.name;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.name << ": " << problem;
    }
}

}  // namespace
}  // namespace quill
