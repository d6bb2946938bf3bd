// LevelCheck.cpp — reads a level file token by token, as the game's loader reads it,
// keeping each token's line and column, and lists every problem it finds.
#include "levels/LevelCheck.h"

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>

#include "actors/Character.h"
#include "actors/Prop.h"
#include "world/LevelFile.h"
#include "world/SheetLayout.h"
#include "world/TileMap.h"

namespace quill::levels {
namespace {


using Token = LevelToken;

// Every token of the file, read as the game's loader reads them.
std::vector<Token> tokenize(const std::string& text, int& endLine, int& endColumn) {
    std::vector<Token> tokens;
    LevelFile file = LevelFile::fromText(text);
    Token t;
    while (file.next(t)) tokens.push_back(t);
    endLine = file.line();
    endColumn = file.column();
    return tokens;
}

// Indexed by a token's offset in its block, so the order must stay that of the file;
// checkLevelText uses the same offsets as bare numbers (1, 2, 3, 5, 7).
const char* const kHeaderNames[kHeaderValues] = {
    "tileRow", "stranger type", "item type", "stranger column", "stranger row",
    "item column", "item row", "cat column", "cat row"};

// Where token k of a block stands, in words.
std::string placeInBlock(int k) {
    // k counts from 0, and so do tile rows and columns, but header values are shown from 1. So k =
    // 8 is header value 9 (cat row), and k = 31 is tile 22, which is row 1, column 2.
    if (k < kHeaderValues) return std::string("header value ") + std::to_string(k + 1) + " (" + kHeaderNames[k] + ")";
    const int tile = k - kHeaderValues;
    return "tile row " + std::to_string(tile / kGridColumns) + ", column " + std::to_string(tile % kGridColumns);
}

// A token as a message quotes it: long ones cut short, bytes that do not print as \xNN.
std::string shortened(const std::string& text) {
    // A text of up to 24 bytes stays whole; a longer one keeps 21 and gains three dots, again 24.
    // The cut comes before the escaping, so what is shown can still grow to four characters a
    // byte.
    const std::string cut = text.size() > 24 ? text.substr(0, 21) + "..." : text;
    std::string shown;
    for (const char ch : cut) {
        // Where char is signed, a byte from 0x80 up would be negative and print with its sign bits
        // spread; as unsigned it gives two hex digits.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f) {
            shown += ch;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            shown += buffer;
        }
    }
    return shown;
}

}  // namespace

SheetCells sheetCellsOf(const unsigned char* rgba, int width, int height, std::string path) {
    SheetCells sheet;
    sheet.path = std::move(path);
    sheet.width = width;
    sheet.height = height;
    constexpr int cell = quill::sheet::kCell;
    // Whole division drops a strip narrower than a cell at the right or bottom edge; cellEmpty
    // counts cells there as off the sheet.
    const int columns = width / cell, rows = height / cell;
    sheet.emptyCells.assign(static_cast<std::size_t>(columns * rows), true);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            bool empty = true;
            for (int y = 0; y < cell && empty; ++y)
                for (int x = 0; x < cell && empty; ++x) {
                    const std::size_t pixel = static_cast<std::size_t>((row * cell + y) * width + column * cell + x);
                    if (rgba[pixel * 4 + 3] != 0) empty = false;
                }
            sheet.emptyCells[static_cast<std::size_t>(row * columns + column)] = empty;
        }
    return sheet;
}

bool SheetCells::cellEmpty(long long left, long long top) const {
    constexpr long long cell = quill::sheet::kCell;
    // Being off the sheet is tested first: it counts as empty, and it keeps the index below within
    // emptyCells.
    if (left < 0 || top < 0 || left + cell > width || top + cell > height) return true;
    if (left % cell != 0 || top % cell != 0) return false;  // not a cell of the grid: not judged
    const long long columns = width / cell;
    return emptyCells[static_cast<std::size_t>((top / cell) * columns + left / cell)];
}

std::string formatProblem(const std::string& file, const Problem& p) {
    return file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " + p.message;
}

// Works in passes: tokens without a value, the number of blocks, the contents of each whole block,
// and last a sort by place. A bad token does not end the check, and since every token keeps its
// slot, the levels after it are still judged at their right places.
CheckResult checkLevelText(const std::string& text, const SheetCells* sheet) {
    CheckResult result;
    int endLine = 1, endColumn = 1;
    const std::vector<Token> tokens = tokenize(text, endLine, endColumn);
    const auto report = [&](int line, int column, std::string message) {
        result.problems.push_back(Problem{line, column, std::move(message)});
    };
    const auto at = [&](const Token& t, int level, const std::string& message) {
        report(t.line, t.column, "level " + std::to_string(level) + ": " + message);
    };

    // Tokens that are not numbers. The game stops reading at the first one.
    const std::size_t read = std::min<std::size_t>(tokens.size(), kLevelCount * kBlockValues);
    // Stops at the tokens of five levels, 5 * 249 = 1245; later ones are reported together as
    // extra data, whether numbers or not.
    for (std::size_t i = 0; i < read; ++i) {
        const Token& t = tokens[i];
        if (t.value) continue;
        const int level = static_cast<int>(i / kBlockValues) + 1;
        // Tells a number too large to hold from text that is none: only digits and signs, at least
        // one digit, and no sign after the first character. So 99999999999 is out of range, while
        // - and 1-2 are not whole numbers.
        const bool number = !t.text.empty() && t.text.find_first_not_of("+-0123456789") == std::string::npos &&
                            t.text.find_first_of("0123456789") != std::string::npos &&
                            t.text.find_first_of("+-", 1) == std::string::npos;
        at(t, level,
           "'" + shortened(t.text) + "' " +
               (number ? "lies outside the 32-bit integer range" : "is not a whole number") + " (" +
               placeInBlock(static_cast<int>(i % kBlockValues)) +
               "); the game reads nothing more of the file from here");
    }

    // Structure: five whole blocks and nothing after them.
    const std::size_t whole = tokens.size() / kBlockValues;
    result.completeLevels = static_cast<int>(std::min<std::size_t>(whole, kLevelCount));
    if (whole < kLevelCount) {
        // The count of tokens in the unfinished block is also the offset of the first one missing.
        // With 600 tokens, two levels are whole and rest is 102; the next would be tile 93, at
        // tile row 4, column 13.
        const std::size_t rest = tokens.size() % kBlockValues;
        if (rest > 0) {
            report(endLine, endColumn,
                   "level " + std::to_string(whole + 1) + " is cut short: the file ends after " +
                       std::to_string(rest) + " of its " + std::to_string(kBlockValues) +
                       " numbers (the next would be " + placeInBlock(static_cast<int>(rest)) + ")");
        }
        // Follows the cut-short message at the same place when there is one; a file with no tokens
        // gets this problem alone.
        report(endLine, endColumn,
               "the file holds " + std::to_string(whole) + " complete level" + (whole == 1 ? "" : "s") +
                   " of " + std::to_string(kBlockValues) + " numbers; the game needs " +
                   std::to_string(kLevelCount));
    } else if (tokens.size() > static_cast<std::size_t>(kLevelCount * kBlockValues)) {
        const Token& t = tokens[kLevelCount * kBlockValues];
        report(t.line, t.column,
               "extra data after level 5 (" +
                   std::to_string(tokens.size() - kLevelCount * kBlockValues) +
                   " more tokens, starting with '" + shortened(t.text) + "'); the game never reads it");
    }

    // Each whole block among the first five: its header against its tiles and the sheet.
    for (int level = 1; level <= result.completeLevels; ++level) {
        // In range because completeLevels counts only blocks that tokens holds in full; tokens is
        // const, so the pointers kept from here stay good.
        const Token* block = &tokens[static_cast<std::size_t>((level - 1) * kBlockValues)];
        const Token* tiles = block + kHeaderValues;
        // Takes the tiles row by row and checks nothing, so c and r must lie in the room already.
        // Column 3 of row 2 is tile 43.
        const auto tileAt = [&](long long c, long long r) -> const Token& { return tiles[r * kGridColumns + c]; };

        const Token& strangerType = block[1];
        // A token without a value was reported in the first pass, so this check and those below
        // pass over it.
        if (strangerType.value.has_value() && ((*strangerType.value) < 0 || (*strangerType.value) >= kStrangerTypeCount))
            at(strangerType, level,
               "stranger type " + strangerType.text +
                   " is not one of the strangers 0..4 (the game would show the cat's picture and line)");
        const Token& itemType = block[2];
        if (itemType.value.has_value() && ((*itemType.value) < 0 || (*itemType.value) >= kWorkingItemTypes))
            at(itemType, level,
               "item type " + itemType.text +
                   " does nothing when used (types 0..2 act): the goal marker is never revealed "
                   "and the level cannot be finished");

        struct Placed {
            const char* who;
            int columnToken;
            bool mayBeInSolid;
        };
        // Only the valve item may stand in a solid tile: its use opens the tile under its centre,
        // as the reach analysis models it. When the item type has no value, the item is held to
        // the rule for the others.
        const Placed placed[] = {
            {"the stranger", 3, false},
            {"the action item", 5, itemType.value.has_value() && (*itemType.value) == kValveItem},
            {"the cat", 7, false},
        };
        for (const Placed& p : placed) {
            const Token& column = block[p.columnToken];
            const Token& row = block[p.columnToken + 1];
            if (!column.value.has_value() || !row.value.has_value()) continue;
            const std::string where = "(" + column.text + ", " + row.text + ")";
            // One problem at most for each object; a range problem is placed at the number that is
            // out. Both range tests must come before the tile is looked up, as tileAt would
            // otherwise read outside the room's tiles.
            if ((*column.value) < 0 || (*column.value) >= kGridColumns) {
                at(column, level, std::string(p.who) + " at " + where +
                                      " lies outside the room (columns 0..19)");
            } else if ((*row.value) < 0 || (*row.value) >= kGridRows) {
                at(row, level, std::string(p.who) + " at " + where + " lies outside the room (rows 0..11)");
            } else if (!p.mayBeInSolid) {
                const Token& tile = tileAt((*column.value), (*row.value));
                if (tile.value.has_value() && solidTileCode(*tile.value))
                    at(column, level,
                       std::string(p.who) + " at " + where + " stands inside a solid tile (code " +
                           tile.text + " at line " + std::to_string(tile.line) + ", column " +
                           std::to_string(tile.column) + ")");
            }
        }

        if (tiles[0].value.has_value() && solidTileCode(*tiles[0].value))
            at(tiles[0], level,
               "Vodiv starts in the top-left tile, which is solid (code " + tiles[0].text +
                   "): he cannot move");

        // The tiles' pictures, by the code the game stores (a 3 shows as 1).
        const Token& tileRow = block[0];
        if (sheet != nullptr && tileRow.value.has_value()) {
            std::map<long long, const Token*> firstUse;  // stored code -> first tile using it
            for (int k = 0; k < kGridColumns * kGridRows; ++k) {
                if (!tiles[k].value.has_value()) continue;
                // A 3 and a 1 are stored alike and share one entry, so they give one problem
                // between them.
                const long long code = storedTileCode(*tiles[k].value);
                firstUse.emplace(code, &tiles[k]);
            }
            std::vector<long long> empty;
            for (const auto& [code, token] : firstUse)
                if (sheet->cellEmpty(quill::sheet::tileLeft(code), quill::sheet::tileTop(*tileRow.value)))
                    empty.push_back(code);
            // When no code has a picture, one problem at tileRow replaces one for each code. The
            // test for an empty list matters when no tile has a value: both sizes are then 0 and
            // there is nothing to report.
            if (!empty.empty() && empty.size() == firstUse.size()) {
                std::ostringstream codes;
                for (std::size_t i = 0; i < empty.size(); ++i) codes << (i ? ", " : "") << empty[i];
                at(tileRow, level,
                   "tileRow " + tileRow.text + ": the sheet cells of every tile of this level (codes " +
                       codes.str() + ") are empty or off the sheet in " + sheet->path);
            } else {
                for (const long long code : empty) {
                    const Token& t = *firstUse[code];
                    at(t, level,
                       "tile code " + std::to_string(code) + " shows the sheet cell (" +
                           std::to_string(quill::sheet::tileLeft(code)) + ", " +
                           std::to_string(quill::sheet::tileTop(*tileRow.value)) +
                           ") of tileRow " + tileRow.text + ", which is empty or off the sheet in " +
                           sheet->path);
                }
            }
        }
    }
    // The passes append in their own order. A stable sort keeps problems at one place as they were
    // found, such as a cut-short level before the count of whole levels.
    std::stable_sort(result.problems.begin(), result.problems.end(), [](const Problem& a, const Problem& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return result;
}

}  // namespace quill::levels
