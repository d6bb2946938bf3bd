// CheckerTest.cpp — the level checker finds each kind of problem, at the right line and
// column, in small broken files, finds nothing in a proper one or in the shipped file,
// and answers with the documented exit status.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <functional>
#include <sstream>

#include "TestLevels.h"
#include "check/CheckCommand.h"
#include "links/LevelLink.h"
#include "levels/LevelCheck.h"
#include "check/SheetCells.h"

namespace quill::testing {
namespace {

using levels::checkLevelText;
using levels::formatProblem;
using testsupport::scratchDir;
using namespace testlevels;  // level blocks as text, and the header's token numbers
using testlevels::LevelBlock;  // the tests' own block of text, not the game's reader

// A proper file: open rooms, a floor on row 11, everyone standing on it.
LevelText properText() {
    return LevelText(std::vector<LevelBlock>(5, openRoom()));
}

// A sheet of 4 x 2 cells in which row 0 is drawn and row 1 is empty, written as a PNG
// and read back through the checker's own loader.
levels::SheetCells testSheet() {
    sf::Image image;
    image.create(128, 64, sf::Color::Transparent);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 128; ++x) image.setPixel(x, y, sf::Color(40, 90, 40));
    const std::string path = scratchDir().write("test-sheet.png", "");
    EXPECT_TRUE(image.saveToFile(path));
    const auto sheet = levels::loadSheetCells(path);
    EXPECT_TRUE(sheet);
    return sheet ? *sheet : levels::SheetCells{};
}

std::vector<std::string> reportOf(const std::string& text, const levels::SheetCells* sheet) {
    std::vector<std::string> lines;
    for (const auto& p : checkLevelText(text, sheet).problems) lines.push_back(formatProblem("f", p));
    return lines;
}

// Where a problem is reported and a phrase its line must hold.
struct Expected {
    int line, column;
    std::string phrase;
};

struct BrokenCase {
    const char* name;
    // Breaks the proper text; returns the lines the report must consist of.
    std::function<std::vector<Expected>(LevelText&)> breakIt;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }


Expected at(const LevelText& t, int block, int k, const std::string& phrase) {
    const TokenPlace p = t.place(block, k);
    return {p.line, p.column, "level " + std::to_string(block) + ": " + phrase};
}

std::vector<BrokenCase> brokenCases() {
    return {
        {"NotANumber",
         [](LevelText& t) {
             t.token(2, tileToken(3, 5)) = "x7";
             return std::vector<Expected>{at(t, 2, tileToken(3, 5), "'x7' is not a whole number")};
         }},
        // A NUL byte inside a token: the game's loader rejects "12\0" + "7" as a whole
        // (it is not a number to its last byte), so the checker must too.
        {"NulInsideAToken",
         [](LevelText& t) {
             t.token(3, tileToken(8, 2)) = std::string("12\0" "7", 4);
             return std::vector<Expected>{at(t, 3, tileToken(8, 2), "'12\\x007' is not a whole number")};
         }},
        {"Beyond32Bits",
         [](LevelText& t) {
             t.token(4, kTileRow) = "2147483648";
             return std::vector<Expected>{at(t, 4, kTileRow, "'2147483648' lies outside the 32-bit integer range")};
         }},
        {"LevelCutShort",
         [](LevelText& t) {
             t.lines.resize(t.lines.size() - 3);  // level 5 loses its last three tile rows
             const int end = static_cast<int>(t.lines.size()) + 1;
             return std::vector<Expected>{{end, 1, "level 5 is cut short: the file ends after 189 of its 249"},
                                          {end, 1, "the file holds 4 complete levels"}};
         }},
        {"FewerThanFiveLevels",
         [](LevelText& t) {
             t.lines.resize(3 * 13);
             return std::vector<Expected>{{3 * 13 + 1, 1, "the file holds 3 complete levels of 249 numbers; the game needs 5"}};
         }},
        {"ExtraDataAfterLevel5",
         [](LevelText& t) {
             t.lines.push_back({"0", "0"});
             return std::vector<Expected>{{5 * 13 + 1, 1, "extra data after level 5 (2 more tokens"}};
         }},
        {"StrangerOutsideTheRoom",
         [](LevelText& t) {
             t.token(1, kStrangerColumn) = "20";
             return std::vector<Expected>{at(t, 1, kStrangerColumn, "the stranger at (20, 10) lies outside the room")};
         }},
        {"ItemAboveTheRoom",
         [](LevelText& t) {
             t.token(3, kItemRow) = "-1";
             return std::vector<Expected>{at(t, 3, kItemRow, "the action item at (4, -1) lies outside the room")};
         }},
        {"CatBelowTheRoom",
         [](LevelText& t) {
             t.token(5, kCatRow) = "12";
             return std::vector<Expected>{at(t, 5, kCatRow, "the cat at (9, 12) lies outside the room")};
         }},
        {"StrangerInsideTheFloor",
         [](LevelText& t) {
             t.token(2, kStrangerRow) = "11";
             return std::vector<Expected>{at(t, 2, kStrangerColumn, "the stranger at (14, 11) stands inside a solid tile")};
         }},
        {"CatInsideACode3Tile",
         [](LevelText& t) {
             t.token(4, tileToken(9, 10)) = "3";
             return std::vector<Expected>{at(t, 4, kCatColumn, "the cat at (9, 10) stands inside a solid tile (code 3")};
         }},
        {"GushItemInsideTheFloor",
         [](LevelText& t) {
             t.token(1, kItemRow) = "11";
             return std::vector<Expected>{at(t, 1, kItemColumn, "the action item at (4, 11) stands inside a solid tile")};
         }},
        {"TurningItemInsideTheFloorIsFine",
         [](LevelText& t) {
             t.token(1, kItemType) = "1";
             t.token(1, kItemRow) = "11";
             return std::vector<Expected>{};
         }},
        {"StrangerTypeBeyondTheTable",
         [](LevelText& t) {
             t.token(3, kStrangerType) = "5";
             t.token(4, kStrangerType) = "-1";
             t.token(5, kStrangerType) = "4";  // the last stranger: fine
             return std::vector<Expected>{at(t, 3, kStrangerType, "stranger type 5 is not one of the strangers 0..4"),
                                          at(t, 4, kStrangerType, "stranger type -1 is not one of the strangers 0..4")};
         }},
        {"ItemTypeThatDoesNothing",
         [](LevelText& t) {
             t.token(2, kItemType) = "3";
             t.token(3, kItemType) = "-2";
             t.token(4, kItemType) = "2";  // the spring: fine
             return std::vector<Expected>{at(t, 2, kItemType, "item type 3 does nothing when used"),
                                          at(t, 3, kItemType, "item type -2 does nothing when used")};
         }},
        {"TileRowWithEmptyCells",
         [](LevelText& t) {
             t.token(3, kTileRow) = "1";
             return std::vector<Expected>{at(t, 3, kTileRow, "tileRow 1: the sheet cells of every tile of this level (codes 0, 1)")};
         }},
        {"TileCodeOffTheSheet",
         [](LevelText& t) {
             t.token(2, tileToken(6, 4)) = "5";  // column 6 of a 4-column sheet
             return std::vector<Expected>{at(t, 2, tileToken(6, 4), "tile code 5 shows the sheet cell (192, 0) of tileRow 0")};
         }},
        {"SolidStartTile",
         [](LevelText& t) {
             t.token(5, tileToken(0, 0)) = "2";
             return std::vector<Expected>{at(t, 5, tileToken(0, 0), "Vodiv starts in the top-left tile, which is solid (code 2)")};
         }},
    };
}

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFile, ReportsEachProblemWhereItIs) {
    const levels::SheetCells sheet = testSheet();
    LevelText text = properText();
    const std::vector<Expected> expected = GetParam().breakIt(text);
    const std::vector<std::string> report = reportOf(text.str(), &sheet);
    ASSERT_EQ(report.size(), expected.size()) << ::testing::PrintToString(report);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string prefix =
            "f:" + std::to_string(expected[i].line) + ":" + std::to_string(expected[i].column) + ": ";
        EXPECT_EQ(report[i].rfind(prefix, 0), 0u) << report[i] << " should start with " << prefix;
        EXPECT_NE(report[i].find(expected[i].phrase), std::string::npos) << report[i];
    }
}

INSTANTIATE_TEST_SUITE_P(CheckerFiles, BrokenFile, ::testing::ValuesIn(brokenCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// One file with several problems lists them all, in file order.
TEST(Checker, ListsEveryProblemInFileOrder) {
    const levels::SheetCells sheet = testSheet();
    LevelText text = properText();
    text.token(1, kStrangerType) = "9";
    text.token(1, tileToken(0, 0)) = "0";
    text.token(3, tileToken(2, 2)) = "oops";
    const auto report = reportOf(text.str(), &sheet);
    ASSERT_EQ(report.size(), 3u) << ::testing::PrintToString(report);
    EXPECT_NE(report[0].find("stranger type 9"), std::string::npos);
    EXPECT_NE(report[1].find("top-left tile"), std::string::npos);
    EXPECT_NE(report[2].find("'oops'"), std::string::npos);
}

TEST(Checker, ProperFileHasNoProblems) {
    const levels::SheetCells sheet = testSheet();
    EXPECT_TRUE(reportOf(properText().str(), &sheet).empty());
    // Line breaks do not matter: all 1245 numbers on one line are as good.
    std::string oneLine = properText().str();
    for (char& c : oneLine)
        if (c == '\n') c = ' ';
    EXPECT_TRUE(reportOf(oneLine, &sheet).empty());
}

TEST(Checker, ShippedFileIsProper) {
    const std::string root = QUILL_SOURCE_DIR;
    const auto sheet = levels::loadSheetCells(root + "/assets/sprites.png");
    ASSERT_TRUE(sheet) << "the shipped sprite sheet cannot be read";
    std::ostringstream out, err;
    EXPECT_EQ(levels::runCheck({root + "/assets/level1.txt", "--sprites", root + "/assets/sprites.png"}, out, err), 0)
        << out.str() << err.str();
}

TEST(CheckCommand, ExitStatus) {
    const std::string sprites = testSheet().path;
    LevelText broken = properText();
    broken.token(2, kItemType) = "3";
    const std::string brokenFile = scratchDir().write("check-broken.txt", broken.str());
    const std::string properFile = scratchDir().write("check-proper.txt", properText().str());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {{properFile, "--sprites", sprites}, 0, "a proper five-level file"},
        {{brokenFile, "--sprites", sprites}, 1, brokenFile + ":14:5: level 2: item type 3"},
        {{scratchDir().missing("no-such-levels.txt")}, 2, "cannot read the level file"},
        {{scratchDir().path().string()}, 2, "cannot read the level file"},  // a folder
        {{}, 2, "no level file given"},
        {{properFile, "--sprites"}, 2, "--sprites needs"},
        {{properFile, "--what"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(levels::runCheck(c.args, out, err), c.status) << out.str() << err.str();
        const std::string text = c.status == 2 ? err.str() : out.str();
        EXPECT_NE(text.find(c.output), std::string::npos) << text;
    }
}

// --link prints a file's level link, --from-link the file back, 13 lines a level; a broken
// link and options that do not go together are refused in one line, status 2.
TEST(CheckCommand, LinkAndBack) {
    const std::string file = scratchDir().write("check-link.txt", properText().str());
    std::ostringstream linkOut, linkErr;
    ASSERT_EQ(levels::runCheck({"--link", file}, linkOut, linkErr), 0) << linkErr.str();
    std::string link = linkOut.str();
    ASSERT_FALSE(link.empty());
    ASSERT_EQ(link.back(), '\n');
    link.pop_back();
    std::ostringstream back, backErr;
    ASSERT_EQ(levels::runCheck({"--from-link", link}, back, backErr), 0) << backErr.str();
    EXPECT_EQ(back.str(), tidyLevelText(readLevelNumbers(file)));
    EXPECT_EQ(levelNumbers(back.str()), readLevelNumbers(file));

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--from-link", link.substr(0, link.size() - 2)}, "quillibrant-check: the link is cut short\n"},
        {{"--from-link", "hello"}, "quillibrant-check: the text is not a level link"},
        {{"--from-link", link, file}, "--from-link takes no level file"},
        {{"--link", file, "--solve"}, "--link and --solve do not go together"},
        {{"--link", scratchDir().missing("nowhere.txt")}, "cannot read the level file"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(levels::runCheck(c.args, out, err), 2) << c.says;
        EXPECT_EQ(out.str(), "") << c.says;
        const std::string said = err.str();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// --solve gives each level's verdict in the solver's words, and a level that cannot be
// finished fails the check.
TEST(CheckCommand, SolveReportsEachLevel) {
    LevelText text = properText();
    text.token(4, kItemType) = "3";
    const std::string file = scratchDir().write("check-solve.txt", text.str());
    std::ostringstream out, err;
    EXPECT_EQ(levels::runCheck({file, "--solve", "--sprites", testSheet().path}, out, err), 1);
    const std::string report = out.str();
    for (int level : {1, 2, 3, 5})
        EXPECT_NE(report.find(file + ": level " + std::to_string(level) + ": Can be finished in "), std::string::npos)
            << report;
    EXPECT_NE(report.find(file + ": level 4: Cannot be finished: the action item has type 3"), std::string::npos)
        << report;
}

}  // namespace
}  // namespace quill::testing
