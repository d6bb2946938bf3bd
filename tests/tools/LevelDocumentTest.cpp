// LevelDocumentTest.cpp — the level editor's file: any file opens as the game loads it
// and is written back in the game's own layout, which loads to the very same rooms; the
// shipped file comes back byte for byte; edits change one number each; and each number's
// line and column in the file name its room and its place, in the editor's own file and
// in a file as the maker opened it, whatever its layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "TestLevels.h"
#include "levels/LevelCheck.h"
#include "levels/LevelDocument.h"
#include "world/TileMap.h"

namespace quill::testing {
namespace {

using levels::LevelDocument;

const std::string kShipped = *readLevelText(std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt");

// The rooms the game plays, loaded one over the other from level 1, as its level changes do.
std::vector<TileMap> playedRooms(const std::string& text) {
    std::vector<TileMap> rooms;
    TileMap map;
    for (int level = 1; level <= kLastLevel; ++level) {
        map.loadLevel(level, levelNumbers(text));
        rooms.push_back(map);
    }
    return rooms;
}

void expectSameRooms(const std::vector<TileMap>& a, const std::vector<TileMap>& b, const std::string& what) {
    for (std::size_t n = 0; n < a.size(); ++n) {
        SCOPED_TRACE(what + ", level " + std::to_string(n + 1));
        EXPECT_EQ(a[n].tileRow, b[n].tileRow);
        EXPECT_EQ(a[n].strangerType, b[n].strangerType);
        EXPECT_EQ(a[n].itemType, b[n].itemType);
        EXPECT_EQ(a[n].strangerPos.x, b[n].strangerPos.x);
        EXPECT_EQ(a[n].itemPos.y, b[n].itemPos.y);
        EXPECT_EQ(a[n].catPos.x, b[n].catPos.x);
        for (std::size_t t = 0; t < a[n].tiles.size(); ++t) {
            EXPECT_EQ(a[n].tiles[t].code, b[n].tiles[t].code) << "tile " << t;
            EXPECT_EQ(a[n].tiles[t].solid, b[n].tiles[t].solid) << "tile " << t;
        }
    }
}

TEST(LevelDocument, AnyFileOpensAsTheGameLoadsItAndIsWrittenToLoadTheSame) {
    EXPECT_EQ(LevelDocument::fromText(kShipped).text(), kShipped) << "the shipped file comes back as it is";
    const std::vector<testlevels::LevelBlock> five =
        testlevels::fiveLevels(testlevels::openRoom(), 3, testlevels::room(1, 1, 5, 10, 6, 9, 8, 10));
    std::vector<std::string> broken = testlevels::tokens(five);
    broken[2 * kLevelBlockValues + 60] = "12abc";  // level 3 stops in its third row
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"ragged", testlevels::format(five, testlevels::Layout::Ragged)},
        {"a bad token in level 3", testlevels::join(broken)},
        {"two levels only", testlevels::format({five[0], five[1]})},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        const std::string written = LevelDocument::fromText(c.text).text();
        expectSameRooms(playedRooms(written), playedRooms(c.text), c.name);
        EXPECT_EQ(levelNumbers(written).values.size(), 5u * kLevelBlockValues) << c.name;
        EXPECT_EQ(LevelDocument::fromText(written).text(), written) << c.name << ": a download reopens as it is";
    }
}

TEST(LevelDocument, EachEditChangesOneNumber) {
    LevelDocument doc = LevelDocument::fromText(kShipped);
    EXPECT_TRUE(doc.setTile(2, 19, 11, 7));
    EXPECT_FALSE(doc.setTile(2, 19, 11, 7)) << "already so";
    EXPECT_TRUE(doc.setHeader(4, 2, 1));
    EXPECT_FALSE(doc.setTile(6, 0, 0, 1));
    EXPECT_FALSE(doc.setTile(1, 20, 0, 1));
    EXPECT_FALSE(doc.setHeader(1, 9, 1));
    const std::vector<std::int32_t> before = levelNumbers(kShipped).values, after = levelNumbers(doc.text()).values;
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.push_back(i);
    const std::size_t tile = kLevelBlockValues + kLevelHeaderValues + 11 * kGridColumns + 19;
    const std::size_t header = 3 * kLevelBlockValues + 2;
    EXPECT_EQ(changed, (std::vector<std::size_t>{tile, header}));
    EXPECT_EQ(after[tile], 7);
    EXPECT_EQ(after[header], 1);
}

TEST(LevelDocument, EachNumbersLineAndColumnNameItsPlace) {
    const LevelDocument doc = LevelDocument::fromText(kShipped);
    std::istringstream lines(doc.text());
    std::string text;
    int line = 0, number = 0;
    while (std::getline(lines, text)) {
        ++line;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (at > 0 && text[at - 1] != ' ') continue;  // the first character of each number
            const int inBlock = number % kLevelBlockValues;
            const auto place = doc.placeOf(line, static_cast<int>(at) + 1);
            ASSERT_TRUE(place.has_value()) << line << ":" << at + 1;
            EXPECT_EQ(place->level, number / kLevelBlockValues + 1);
            if (inBlock < kLevelHeaderValues) {
                EXPECT_EQ(place->headerField, inBlock) << line << ":" << at + 1;
            } else {
                EXPECT_EQ(place->headerField, -1);
                EXPECT_EQ(place->row, (inBlock - kLevelHeaderValues) / kGridColumns) << line << ":" << at + 1;
                EXPECT_EQ(place->column, (inBlock - kLevelHeaderValues) % kGridColumns) << line << ":" << at + 1;
            }
            ++number;
        }
    }
    EXPECT_EQ(number, 5 * kLevelBlockValues);
    EXPECT_FALSE(doc.placeOf(66, 1).has_value()) << "after the fifth level";
}

TEST(LevelDocument, AProblemOfAFileAsOpenedIsShownOnItsPlace) {
    // Level 2's stranger outside the room, a token of level 4 (tile 5, 2) that is not a
    // number, and a number after level 5: found by the checker in the file as written.
    std::vector<testlevels::LevelBlock> five(5, testlevels::openRoom());
    five[1].header[testlevels::kStrangerColumn] = 25;
    std::vector<std::string> tokens = testlevels::tokens(five);
    tokens[3 * kLevelBlockValues + testlevels::tileToken(5, 2)] = "12abc";
    tokens.push_back("7");
    std::string ragged;
    const char* const separators[] = {"\t", "   ", "\r\n", "\n\n", " \t ", "\r\n\r\n"};
    for (std::size_t i = 0; i < tokens.size(); ++i) ragged += tokens[i] + separators[i % 6];

    struct Expected {
        const char* says;          // words of the problem's message
        int level, field, column, row;
    };
    const Expected expected[] = {
        {"the stranger at (25, 10) lies outside the room", 2, 3, 0, 0},
        {"'12abc' is not a whole number", 4, -1, 5, 2},
        {"extra data after level 5", 0, 0, 0, 0},  // no room's place
    };
    for (const std::string& text : {testlevels::join(tokens), ragged}) {
        const std::vector<levels::Problem> problems = levels::checkLevelText(text, nullptr).problems;
        for (const Expected& e : expected) {
            SCOPED_TRACE(std::string(e.says) + (text == ragged ? " (ragged)" : " (one line)"));
            const auto problem = std::find_if(problems.begin(), problems.end(), [&](const levels::Problem& p) {
                return p.message.find(e.says) != std::string::npos;
            });
            ASSERT_NE(problem, problems.end());
            const auto place = LevelDocument::placeIn(text, problem->line, problem->column);
            if (e.level == 0) {
                EXPECT_FALSE(place.has_value());
                continue;
            }
            ASSERT_TRUE(place.has_value());
            EXPECT_EQ(place->level, e.level);
            EXPECT_EQ(place->headerField, e.field);
            if (e.field == -1) {
                EXPECT_EQ(place->column, e.column);
                EXPECT_EQ(place->row, e.row);
            }
        }
        // Within the bad token, and just after it (the space between numbers).
        const auto bad = std::find_if(problems.begin(), problems.end(), [](const levels::Problem& p) {
            return p.message.find("12abc") != std::string::npos;
        });
        ASSERT_NE(bad, problems.end());
        const auto inside = LevelDocument::placeIn(text, bad->line, bad->column + 4);
        ASSERT_TRUE(inside.has_value());
        EXPECT_EQ(inside->column, 5);
        EXPECT_FALSE(LevelDocument::placeIn(text, bad->line, bad->column + 5).has_value());
    }
}

}  // namespace
}  // namespace quill::testing
