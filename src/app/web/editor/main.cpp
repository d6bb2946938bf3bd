// main.cpp (the level editor) — the game's own C++ under the editor's page: the level
// file the maker edits (levels/LevelDocument.h), the checker's problems on their cells,
// the goal marker's resting place, the sheet cells of the palette, level links, and the
// room drawn by the game's own drawing on the editor's canvas. The editor's script
// (editor.js) calls the functions below; those that answer, answer in JSON. The solver's
// verdict comes from the level tools' worker (solver-worker.js).
#include <emscripten.h>

#include <optional>
#include <string>

#include "game/Game.h"
#include "game/Picture.h"
#include "levels/LevelCheck.h"
#include "levels/LevelDocument.h"
#include "platform/scripted/Simulation.h"
#include "platform/web/WebPlatform.h"
#include "toolkit/PictureReplay.h"
#include "world/LevelLink.h"
#include "world/SheetLayout.h"

namespace {

using quill::levels::LevelDocument;

LevelDocument document = LevelDocument::fromText("");
std::optional<quill::levels::SheetCells> sheet;
std::string answer;

std::string quoted(const std::string& s) {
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

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Why a file the game cannot read at all is refused, or nothing when it can be read: a
// file that is not text (a NUL byte, or bytes that are not UTF-8), or holds no number.
std::optional<std::string> unreadable(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return std::string("it is not a text file (it holds a NUL byte)");
        const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (more < 0 || i + static_cast<std::size_t>(more) >= text.size() + 1 - (more > 0 ? 1 : 0))
            return std::string("it is not a text file");
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
                return std::string("it is not a text file");
        i += static_cast<std::size_t>(more) + 1;
    }
    if (quill::levelNumbers(text).values.empty())
        return std::string("it holds no number the game reads (a level file is whole numbers, one level after another)");
    return std::nullopt;
}

}  // namespace

extern "C" {

// The sprite sheet's pixels (RGBA, row by row), for the checker's look at the tiles.
EMSCRIPTEN_KEEPALIVE void quill_editor_sheet(const unsigned char* rgba, int width, int height) {
    sheet = quill::levels::sheetCellsOf(rgba, width, height, "assets/sprites.png");
}

// Opens a level file's text: {"opened":true}, or {"problem"} for a file the game cannot
// read at all (what was open stays open).
EMSCRIPTEN_KEEPALIVE const char* quill_editor_open(const char* text) {
    if (const auto problem = unreadable(text)) {
        answer = "{\"problem\":" + quoted(*problem) + "}";
        return answer.c_str();
    }
    document = LevelDocument::fromText(text);
    answer = "{\"opened\":true}";
    return answer.c_str();
}

// The file being edited, in the game's own layout (13 lines a level, five levels).
EMSCRIPTEN_KEEPALIVE const char* quill_editor_text() {
    answer = document.text();
    return answer.c_str();
}

// One change; 1 when it changed the file.
EMSCRIPTEN_KEEPALIVE int quill_editor_set_tile(int level, int column, int row, int code) {
    return document.setTile(level, column, row, code) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int quill_editor_set_header(int level, int field, int value) {
    return document.setHeader(level, field, value) ? 1 : 0;
}

// Room `level` as the file holds it: {"header":[9 values],"codes":[12 rows of 20]}.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_room(int level) {
    const quill::LevelBlock& b = document.room(level);
    answer = "{\"header\":[";
    const auto header = b.header();
    for (std::size_t i = 0; i < header.size(); ++i) answer += (i ? "," : "") + std::to_string(*header[i]);
    answer += "],\"codes\":[";
    for (int r = 0; r < quill::kGridRows; ++r) {
        answer += r ? ",[" : "[";
        for (int c = 0; c < quill::kGridColumns; ++c) answer += (c ? "," : "") + std::to_string(b.code(c, r));
        answer += "]";
    }
    answer += "]}";
    return answer.c_str();
}

// The checker's problems of the file, each with the room and the place it concerns:
// [{"line","column","message","level","field","tileColumn","tileRow"}].
EMSCRIPTEN_KEEPALIVE const char* quill_editor_problems() {
    const std::string text = document.text();
    const quill::levels::CheckResult r = quill::levels::checkLevelText(text, sheet ? &*sheet : nullptr);
    answer = "[";
    for (std::size_t i = 0; i < r.problems.size(); ++i) {
        const quill::levels::Problem& p = r.problems[i];
        const auto place = document.placeOf(p.line, p.column);
        answer += (i ? "," : "") + std::string("{\"line\":") + std::to_string(p.line) +
                  ",\"column\":" + std::to_string(p.column) + ",\"message\":" + quoted(p.message) +
                  ",\"level\":" + std::to_string(place ? place->level : 0) +
                  ",\"field\":" + std::to_string(place ? place->headerField : -1) +
                  ",\"tileColumn\":" + std::to_string(place ? place->column : 0) +
                  ",\"tileRow\":" + std::to_string(place ? place->row : 0) + "}";
    }
    answer += "]";
    return answer.c_str();
}

// Draws room `level` on the editor's canvas (`width` x `height` pixels) as the game shows
// it on the level's first frame, the whole room in view.
EMSCRIPTEN_KEEPALIVE void quill_editor_draw(int level, int width, int height) {
    quill::SimOptions options;
    options.levels = quill::levelNumbers(document.text());
    options.startLevel = level;
    quill::Simulation sim(options);
    sim.runFrames(1);
    quill::Picture picture = sim.picture();
    picture.view = quill::View{};  // the whole room
    quill::WebCanvas canvas;
    quill::replayPicture(picture, static_cast<unsigned>(width), static_cast<unsigned>(height), canvas);
}

// The sheet cell a tile code shows in a room of sheet row `tileRow`: [left, top].
EMSCRIPTEN_KEEPALIVE const char* quill_editor_cell(int tileRow, int code) {
    answer = "[" + std::to_string(quill::sheet::tileLeft(quill::storedTileCode(code))) + "," +
             std::to_string(quill::sheet::tileTop(tileRow)) + "]";
    return answer.c_str();
}

// Where room `level`'s goal marker waits, and where it comes to rest once revealed.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_goal(int level) {
    quill::Game game(quill::levelNumbers(document.text()));
    game.startUp();
    game.startAtLevel(level);
    const quill::GoalMarker& from = game.state.goalMarker;
    const quill::GoalMarker rest = quill::restingPlace(from, game.state.tileMap);
    answer = "{\"from\":[" + number(from.x) + "," + number(from.y) + "],\"rest\":[" + number(rest.x) + "," +
             number(rest.y) + "]}";
    return answer.c_str();
}

// The file as a level link: {"link"}.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_link() {
    answer = "{\"link\":" + quoted(*quill::levelLink(quill::levelNumbers(document.text()))) + "}";
    return answer.c_str();
}

// A level link's file, 13 lines a level: {"levels"}, or {"problem"}.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_from_link(const char* link) {
    std::string problem;
    const auto levels = quill::readLevelLink(link, problem);
    answer = levels ? "{\"levels\":" + quoted(quill::tidyLevelText(*levels)) + "}" : "{\"problem\":" + quoted(problem) + "}";
    return answer.c_str();
}

}  // extern "C"

int main() { return 0; }
