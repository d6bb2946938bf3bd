// LevelFile.cpp — splitting the level file into tokens, and reading a token's value.
#include "world/LevelFile.h"

#include "world/FileText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace quill {

std::optional<std::int32_t> levelValue(std::string_view token) {
    const std::string text(token);
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // The whole token, to its last byte: a NUL inside it ("12\0abc") is not a number.
    const bool whole = end != begin && end == begin + text.size();
    if (!whole || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::string> readLevelText(const std::string& path, std::string& problem) {
    return readFileText(path, kMaxLevelFileBytes, problem);
}

std::optional<std::string> readLevelText(const std::string& path) {
    std::string problem;
    return readLevelText(path, problem);
}

LevelFile::LevelFile(const std::string& path) {
    std::optional<std::string> text = readLevelText(path);
    opened_ = text.has_value();
    in_ = std::make_unique<std::istringstream>(text ? std::move(*text) : std::string());
}

LevelFile LevelFile::fromText(std::string text) {
    LevelFile f;
    f.in_ = std::make_unique<std::istringstream>(std::move(text));
    f.opened_ = true;
    return f;
}

namespace {
// The whitespace of the C locale, which is what a stream's >> skips.
bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

bool LevelFile::next(LevelToken& token) {
    if (!opened_) return false;
    std::streambuf* buffer = in_->rdbuf();
    using Traits = std::streambuf::traits_type;
    int c = buffer->sgetc();
    while (c != Traits::eof() && isSpace(c)) {
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        c = buffer->snextc();
    }
    if (c == Traits::eof()) return false;
    token.text.clear();
    token.line = line_;
    token.column = column_;
    while (c != Traits::eof() && !isSpace(c)) {
        token.text += Traits::to_char_type(c);
        ++column_;
        c = buffer->snextc();
    }
    token.value = levelValue(token.text);
    return true;
}

LevelNumbers levelNumbers(std::string_view text) {
    LevelNumbers numbers;
    LevelFile file = LevelFile::fromText(std::string(text));
    LevelToken token;
    while (file.next(token) && token.value) numbers.values.push_back(*token.value);
    return numbers;
}

LevelNumbers readLevelNumbers(const std::string& path) {
    const std::optional<std::string> text = readLevelText(path);
    return text ? levelNumbers(*text) : LevelNumbers{};
}

std::string tidyLevelText(const LevelNumbers& file) {
    std::string text;
    const std::vector<std::int32_t>& v = file.values;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::size_t inBlock = i % kLevelBlockValues;
        // A new line begins each block's header and each row of tiles.
        const bool lineStart = inBlock == 0 || (inBlock >= kLevelHeaderValues &&
                                                (inBlock - kLevelHeaderValues) % kGridColumns == 0);
        if (i > 0) text += lineStart ? '\n' : ' ';
        text += std::to_string(v[i]);
    }
    if (!v.empty()) text += '\n';
    return text;
}

bool readBlock(LevelFile& file, LevelBlock& block) {
    LevelToken token;
    const auto read = [&](int& value) {
        if (!file.next(token) || !token.value) return false;
        value = *token.value;
        return true;
    };
    for (int* value : block.header())
        if (!read(*value)) return false;
    for (auto& row : block.codes)
        for (int& code : row)
            if (!read(code)) return false;
    return true;
}

void writeBlock(std::ostream& out, const LevelBlock& block) {
    const char* gap = "";
    for (const int* value : block.header()) {
        out << gap << *value;
        gap = " ";
    }
    out << '\n';
    for (const auto& row : block.codes) {
        gap = "";
        for (int code : row) {
            out << gap << code;
            gap = " ";
        }
        out << '\n';
    }
}

}  // namespace quill
