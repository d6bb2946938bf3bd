// TraceCompare.cpp — a small JSON reader for trace lines, and the field comparison.
#include "record/TraceCompare.h"

#include <cctype>
#include <map>

namespace quill {
namespace {

class Flattener {
public:
    Flattener(std::string_view text, TraceFields& out) : text_(text), out_(out) {}

    bool run(std::string& error) {
        skipSpace();
        if (peek() != '{') return fail("a trace line is one JSON object", error);
        if (!value("", error)) return false;
        skipSpace();
        if (at_ != text_.size()) return fail("something follows the object", error);
        return true;
    }

private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    bool fail(const std::string& what, std::string& error) {
        error = what + " (at character " + std::to_string(at_ + 1) + ")";
        return false;
    }

    bool string(std::string& text, std::string& error) {
        const std::size_t begin = at_++;
        while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? std::size_t{2} : std::size_t{1};
        if (at_ >= text_.size()) return fail("a string without its end", error);
        ++at_;
        text.assign(text_.substr(begin, at_ - begin));
        return true;
    }

    bool value(const std::string& path, std::string& error) {
        skipSpace();
        const char c = peek();
        if (c == '{') return object(path, error);
        if (c == '[') return array(path, error);
        std::string text;
        if (c == '"') {
            if (!string(text, error)) return false;
        } else {
            const std::size_t begin = at_;
            while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                          text_[at_] == '-' || text_[at_] == '+' || text_[at_] == '.'))
                ++at_;
            text.assign(text_.substr(begin, at_ - begin));
            if (text.empty()) return fail("a value was expected", error);
        }
        out_.emplace_back(path, text);
        return true;
    }

    bool object(const std::string& path, std::string& error) {
        ++at_;
        skipSpace();
        if (peek() == '}') {
            ++at_;
            out_.emplace_back(path, "{}");
            return true;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"') return fail("a field name was expected", error);
            std::string name;
            if (!string(name, error)) return false;
            name = name.substr(1, name.size() - 2);
            skipSpace();
            if (peek() != ':') return fail("':' was expected", error);
            ++at_;
            if (!value(path.empty() ? name : path + "." + name, error)) return false;
            skipSpace();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() == '}') {
                ++at_;
                return true;
            }
            return fail("',' or '}' was expected", error);
        }
    }

    // An array's loop is the object's without the keys; the two are kept apart because
    // each names its members' paths its own way (".name" and "[i]").
    bool array(const std::string& path, std::string& error) {
        ++at_;
        skipSpace();
        if (peek() == ']') {
            ++at_;
            out_.emplace_back(path, "[]");
            return true;
        }
        for (int i = 0;; ++i) {
            if (!value(path + "[" + std::to_string(i) + "]", error)) return false;
            skipSpace();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() == ']') {
                ++at_;
                return true;
            }
            return fail("',' or ']' was expected", error);
        }
    }

    std::string_view text_;
    TraceFields& out_;
    std::size_t at_ = 0;
};

constexpr const char* kAbsent = "(absent)";
constexpr const char* kHashField = "hash";

}  // namespace

std::optional<TraceFields> flattenTraceLine(std::string_view line, std::string& error) {
    TraceFields fields;
    Flattener f(line, fields);
    if (!f.run(error)) return std::nullopt;
    return fields;
}

std::vector<FieldDifference> compareTraceFields(const TraceFields& expected, const TraceFields& got) {
    std::map<std::string, const std::string*> gotByPath;
    for (const auto& [path, text] : got) gotByPath.emplace(path, &text);
    std::map<std::string, bool> seen;
    std::vector<FieldDifference> differences;
    for (const auto& [path, text] : expected) {
        seen[path] = true;
        const auto it = gotByPath.find(path);
        const std::string gotText = it == gotByPath.end() ? kAbsent : *it->second;
        if (gotText == text) continue;
        FieldDifference d{path, text, gotText};
        if (path == kHashField) differences.insert(differences.begin(), d);
        else differences.push_back(d);
    }
    for (const auto& [path, text] : got)
        if (!seen.count(path)) {
            FieldDifference d{path, kAbsent, text};
            if (path == kHashField) differences.insert(differences.begin(), d);
            else differences.push_back(d);
        }
    return differences;
}

}  // namespace quill
