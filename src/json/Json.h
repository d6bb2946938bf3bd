// Json.h — the few pieces of JSON the web entry points answer the pages' scripts with:
// strings, numbers, and the answers the level tools' worker and the editor share.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "world/LevelFile.h"
#include "links/LevelLink.h"

namespace quill::web {

// A JSON string. (Called qualified, web::quoted: for a std::string, argument-dependent
// lookup would otherwise find std::quoted wherever <iomanip> is included.)
inline std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// A number as the game holds it, to the last digit that tells it apart.
inline std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// A level file's numbers as a level link: {"link"}, or {"problem"} for a file too long.
inline std::string levelLinkAnswer(const LevelNumbers& levels) {
    const std::optional<std::string> link = levelLink(levels);
    return link ? "{\"link\":" + web::quoted(*link) + "}" : "{\"problem\":\"the file is too long for a level link\"}";
}

// A level link's file, 13 lines a level: {"levels"}, or {"problem"}.
inline std::string levelsOfLinkAnswer(std::string_view link) {
    std::string problem;
    const std::optional<LevelNumbers> levels = readLevelLink(link, problem);
    return levels ? "{\"levels\":" + web::quoted(tidyLevelText(*levels)) + "}"
                  : "{\"problem\":" + web::quoted(problem) + "}";
}

}  // namespace quill::web
