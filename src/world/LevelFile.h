// LevelFile.h — the one reader of the level file: whitespace-separated tokens, each with
// its line and column, and the one rule for what a token means (a whole base-10 integer,
// an optional sign, within 32 bits). The game's loader (TileMap::loadLevel) and the
// level tools (checker, soak, asset generator) read the file through it, so they cannot
// disagree about a token.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

// The value of one token, or nothing when it is not a whole 32-bit integer. A token
// counts as a whole, to its last byte: "12abc" and "12\0" followed by "7" are not numbers.
std::optional<std::int32_t> levelValue(std::string_view token);

struct LevelToken {
    std::string text;
    int line = 0, column = 0;  // where it begins, both from 1; a tab is one column
    std::optional<std::int32_t> value;
};

class LevelFile {
public:
    // Opens the file at `path`; a file that cannot be opened reads as empty (see opened()).
    explicit LevelFile(const std::string& path);
    // Reads `text` as the file's contents.
    static LevelFile fromText(std::string text);

    bool opened() const { return opened_; }
    // The next token, or false at the end of the file.
    bool next(LevelToken& token);
    // Where the reading stands: after the last token, or at the end once next() is false.
    int line() const { return line_; }
    int column() const { return column_; }

private:
    LevelFile() = default;
    std::unique_ptr<std::istream> in_;
    bool opened_ = false;
    int line_ = 1, column_ = 1;
};

}  // namespace quill
