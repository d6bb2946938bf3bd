// main.cpp (the level editor) — the game's own C++ under the editor's page: the level
// file the maker edits (levels/LevelDocument.h), the checker's problems on their cells,
// the goal marker's resting place, what the game's things are called and where the sheet
// shows them, level links, and the room drawn by the game's own drawing on the editor's
// canvas, with the stranger, the item and the cat where the game lets them come to rest.
// The editor's script (main.js and its modules, beside this) calls the functions below;
// those that answer, answer in JSON (valid until the next call). The solver's verdict
// comes from the level tools' worker (solver-worker.js).
#include <emscripten.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "actors/Character.h"
#include "actors/Prop.h"
#include "json/Json.h"
#include "game/Game.h"
#include "game/Picture.h"
#include "levels/LevelCheck.h"
#include "levels/LevelDocument.h"
#include "platform/scripted/Simulation.h"
#include "platform/web/WebPlatform.h"
#include "toolkit/Assets.h"
#include "toolkit/PictureReplay.h"
#include "world/SheetLayout.h"

namespace {

using quill::levels::LevelDocument;

LevelDocument document = LevelDocument::fromText("");
std::optional<quill::levels::SheetCells> sheet;
std::string answer;

using quill::web::number;
using quill::web::quoted;

std::string cellOf(quill::sheet::Cell c) {
    return "[" + std::to_string(c.left) + "," + std::to_string(c.top) + "]";
}

// Why a file the game cannot read at all is refused, or nothing when it can be read: a
// file that is not text (a NUL byte: a picture, a program, a text in UTF-16), or one that
// holds no number the game reads. Any other file opens, as the game would load it.
std::optional<std::string> unreadable(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos)
        return std::string("it is not a text file (it holds NUL bytes; a level file is plain text)");
    if (quill::levelNumbers(bytes).values.empty())
        return std::string(
            "it holds no number the game reads (a level file is whole numbers, one level after another)");
    return std::nullopt;
}

// Whether a problem of a room keeps the editor from asking the solver: where the
// stranger, the item or the cat stand, what they are, or a solid start tile for Vodiv.
// The room is then not one the game was made for, and the problem takes the verdict's
// place. A tile whose picture is missing plays as any other: the search goes on.
bool stopsSearch(const LevelDocument::Place& p) {
    if (p.headerField >= 1) return true;
    if (p.headerField == -1 && p.column == 0 && p.row == 0)
        return quill::solidTileCode(document.room(p.level).code(0, 0));
    return false;
}

// The checker's problems of `text`, each with the room and the place it concerns (placed
// by `placeOf`): [{"line","column","message","level","field","tileColumn","tileRow",
// "stopsSearch"}], level 0 for a problem of the whole file.
template <typename PlaceOf>
std::string problemsOf(const std::string& text, PlaceOf placeOf, bool judged) {
    const quill::levels::CheckResult r = quill::levels::checkLevelText(text, sheet ? &*sheet : nullptr);
    std::string out = "[";
    for (std::size_t i = 0; i < r.problems.size(); ++i) {
        const quill::levels::Problem& p = r.problems[i];
        const std::optional<LevelDocument::Place> place = placeOf(p.line, p.column);
        out += (i ? "," : "") + std::string("{\"line\":") + std::to_string(p.line) +
               ",\"column\":" + std::to_string(p.column) + ",\"message\":" + quoted(p.message) +
               ",\"level\":" + std::to_string(place ? place->level : 0) +
               ",\"field\":" + std::to_string(place ? place->headerField : -1) +
               ",\"tileColumn\":" + std::to_string(place ? place->column : 0) +
               ",\"tileRow\":" + std::to_string(place ? place->row : 0) +
               ",\"stopsSearch\":" + (judged && place && stopsSearch(*place) ? "true" : "false") + "}";
    }
    return out + "]";
}

// The tile codes the editor names: the ground and the wall (a look's two cells), the
// plain background (the first tile a maker paints with) and the solid tile drawn as
// background (the turning item's, which it opens).
constexpr int kGroundCode = 0;
constexpr int kBackgroundCode = 1;
constexpr int kWallCode = 2;
constexpr int kOpenedCode = 3;

// A room as the game shows it once its stranger, item and cat have come to rest: the game
// started on the room (the title and intro skipped, as a play-test starts it) and run with
// no key held until none of the three moves any more, each as the game's own rules move
// it (it falls from 2 px above its cell onto what lies below). Kept for the file and room
// it was made for: the editor draws the room and asks where each rests after every change.
struct Settled {
    std::string key;   // the level and the file's text
    quill::Picture picture;
    struct Rest {
        float x = 0, y = 0;
        bool out = false;  // fell out of the room (nothing solid below it)
    };
    Rest stranger, item, cat;
};
Settled settled;

// More frames than any fall across the room takes (a fall out of the room is seen long
// before: below the room's bottom edge).
constexpr int kSettleFrames = 600;
constexpr float kRoomBottom = static_cast<float>(quill::kGridRows * quill::kTileSize);

const Settled& settledRoom(int level) {
    std::string key = std::to_string(level) + "\n" + document.text();
    if (key == settled.key) return settled;
    quill::SimOptions options;
    options.levels = quill::levelNumbers(document.text());
    options.startLevel = level;
    quill::Simulation sim(options);
    sim.runFrames(1);
    // At rest: still for two frames in a row (a landing undoes the move; the next frame's
    // fall, the smallest there is, shows whether it lies on the ground or creeps on).
    int still[3] = {0, 0, 0};
    for (int frame = 1; frame < kSettleFrames; ++frame) {
        const quill::GameState before = sim.state();
        sim.runFrames(1);
        const quill::GameState& now = sim.state();
        const float was[3] = {before.stranger.y, before.actionItem.y, before.cat.y};
        const float is[3] = {now.stranger.y, now.actionItem.y, now.cat.y};
        bool resting = true;
        for (int i = 0; i < 3; ++i) {
            still[i] = was[i] == is[i] ? still[i] + 1 : 0;
            resting = resting && (still[i] >= 2 || is[i] > kRoomBottom);
        }
        if (resting) break;
    }
    const quill::GameState& g = sim.state();
    settled.key = std::move(key);
    settled.picture = sim.picture();
    settled.picture.view = quill::View{};  // the whole room
    const auto rest = [](float x, float y) { return Settled::Rest{x, y, y > kRoomBottom}; };
    settled.stranger = rest(g.stranger.x, g.stranger.y);
    settled.item = rest(g.actionItem.x, g.actionItem.y);
    settled.cat = rest(g.cat.x, g.cat.y);
    return settled;
}

}  // namespace

extern "C" {

// What the editor shows and offers, from the game's own tables: the room's grid and
// picture, the sheet's cell size, the header's order, the tile codes (in the palette's
// order, and the ground's, the wall's and the background's), the sheet rows of the rooms'
// looks, the strangers, the items and the cat, with their sheet cells; and the files the
// editor fetches as the game reads them: the sprite sheet (and the image numbers the
// game's drawing names its copies by), the font and the shipped level file.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_kinds() {
    namespace sheet = quill::sheet;
    using quill::ImageId;
    const quill::AssetPaths paths;
    answer = "{\"columns\":" + std::to_string(quill::kGridColumns) + ",\"rows\":" + std::to_string(quill::kGridRows) +
             ",\"tile\":" + std::to_string(quill::kTileSize) + ",\"cell\":" + std::to_string(sheet::kCell) +
             ",\"picture\":[" + std::to_string(quill::kPictureWidth) + "," + std::to_string(quill::kPictureHeight) +
             "],\"levels\":" + std::to_string(quill::kLastLevel) +
             ",\"header\":[\"tileRow\",\"strangerType\",\"itemType\",\"strangerColumn\",\"strangerRow\","
             "\"itemColumn\",\"itemRow\",\"catColumn\",\"catRow\"]" +
             ",\"sprites\":" + quoted(paths.sprites) + ",\"sheetImages\":[" +
             std::to_string(static_cast<int>(ImageId::ActorSheet)) + "," +
             std::to_string(static_cast<int>(ImageId::TileSheet)) + "]" +
             ",\"font\":" + quoted(paths.font) + ",\"levelFile\":" + quoted(quill::kLevelFile) +
             ",\"ground\":" + std::to_string(kGroundCode) + ",\"wall\":" + std::to_string(kWallCode) +
             ",\"background\":" + std::to_string(kBackgroundCode);
    // Ground, wall, the solid tile drawn as background, background, then each decoration
    // the sheet has a cell for.
    struct Code {
        int code;
        const char* name;
    };
    const Code named[] = {{kGroundCode, "ground"},
                          {kWallCode, "wall"},
                          {kOpenedCode, "solid, drawn as background"},
                          {kBackgroundCode, "background"}};
    answer += ",\"codes\":[";
    for (const Code& c : named)
        answer += std::string(&c == named ? "" : ",") + "{\"code\":" + std::to_string(c.code) +
                  ",\"name\":" + quoted(c.name) + ",\"solid\":" + (quill::solidTileCode(c.code) ? "true" : "false") +
                  ",\"looksLike\":" + std::to_string(quill::storedTileCode(c.code)) + "}";
    for (int code = kOpenedCode + 1; sheet::tileLeft(code) + sheet::kCell <= sheet::kWidth; ++code)
        answer += ",{\"code\":" + std::to_string(code) + ",\"name\":\"decoration\",\"solid\":false,\"looksLike\":" +
                  std::to_string(code) + "}";
    answer += "],\"tileRows\":[";
    for (int room = 1; room <= sheet::kRoomCount; ++room)
        answer += (room > 1 ? "," : "") + std::to_string(sheet::roomTileRow(room));
    answer += "],\"strangers\":[";
    // As the sheet draws them (tools/assets/Sheet.cpp) and the README names them.
    const char* const strangers[] = {"the old lady", "the insurance seller", "the show-off", "Vodiv's aunt",
                                     "the delivery clerk"};
    static_assert(std::size(strangers) == quill::kStrangerTypeCount, "a name for every stranger");
    for (int type = 0; type < quill::kStrangerTypeCount; ++type)
        answer += (type ? "," : "") + std::string("{\"type\":") + std::to_string(type) +
                  ",\"name\":" + quoted(strangers[type]) + ",\"cell\":" + cellOf(sheet::kStrangers[type].base) + "}";
    struct Item {
        const char* name;
        const char* does;
        sheet::Cell cell;
    };
    const Item items[] = {
        {"the hydrant", "knocks the stranger back", sheet::kHydrant},
        {"the wheel valve", "turns while X is held, then opens the tile it is set in (it may stand inside a solid tile)",
         sheet::kValve},
        {"the spring", "flings the stranger away", sheet::kSpring},
    };
    static_assert(std::size(items) == quill::kWorkingItemTypes, "a name for every item that acts");
    const auto item = [](int type, const Item& i) {
        return "{\"type\":" + std::to_string(type) + ",\"name\":" + quoted(i.name) + ",\"does\":" + quoted(i.does) +
               ",\"cell\":" + cellOf(i.cell) + "}";
    };
    answer += "],\"items\":[";
    for (int type = 0; type < quill::kWorkingItemTypes; ++type)
        answer += (type ? "," : "") + item(type, items[type]);
    answer += "],\"idleItem\":" +
              item(quill::kWorkingItemTypes, {"no item", "does nothing: the level cannot be finished", sheet::kOddItem}) +
              ",\"cat\":" + cellOf(sheet::kCat.base) + ",\"vodiv\":" + cellOf(sheet::kVodiv) + "}";
    return answer.c_str();
}

// The sprite sheet's pixels (RGBA, row by row), for the checker's look at the tiles.
EMSCRIPTEN_KEEPALIVE void quill_editor_sheet(const unsigned char* rgba, int width, int height) {
    sheet = quill::levels::sheetCellsOf(rgba, width, height, "assets/sprites.png");
}

// Opens a level file's bytes, as the game would load it: {"opened":true,"problems":[the
// checker's problems of the file as it was, placed in it]}, or {"problem"} for a file the
// game cannot read at all (what was open stays open).
EMSCRIPTEN_KEEPALIVE const char* quill_editor_open(const char* bytes, int length) {
    const std::string text(bytes, static_cast<std::size_t>(length > 0 ? length : 0));
    if (const auto problem = unreadable(text)) {
        answer = "{\"problem\":" + quoted(*problem) + "}";
        return answer.c_str();
    }
    document = LevelDocument::fromText(text);
    answer = "{\"opened\":true,\"problems\":" +
             problemsOf(text, [&](int line, int column) { return LevelDocument::placeIn(text, line, column); }, false) +
             "}";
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
    if (level < 1 || level > quill::kLastLevel) level = 1;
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

// The checker's problems of the file being edited, each with the room and the place it
// concerns, and whether it keeps the solver from being asked.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_problems() {
    answer = problemsOf(document.text(), [](int line, int column) { return document.placeOf(line, column); }, true);
    return answer.c_str();
}

// Draws room `level` on the editor's canvas (`width` x `height` pixels) as the game shows
// it once its stranger, item and cat have come to rest, the whole room in view.
EMSCRIPTEN_KEEPALIVE void quill_editor_draw(int level, int width, int height) {
    if (level < 1 || level > quill::kLastLevel) level = 1;
    quill::WebCanvas canvas;
    quill::replayPicture(settledRoom(level).picture, static_cast<unsigned>(width), static_cast<unsigned>(height),
                         canvas);
}

// Where room `level`'s stranger, item and cat come to rest (room pixels, their cells'
// top-left corners), and whether each falls out of the room instead:
// {"stranger":{"x","y","out"},"item":{...},"cat":{...}}.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_rest(int level) {
    if (level < 1 || level > quill::kLastLevel) level = 1;
    const Settled& s = settledRoom(level);
    const auto rest = [](const Settled::Rest& r) {
        return "{\"x\":" + number(r.x) + ",\"y\":" + number(r.y) + ",\"out\":" + (r.out ? "true" : "false") + "}";
    };
    answer = "{\"stranger\":" + rest(s.stranger) + ",\"item\":" + rest(s.item) + ",\"cat\":" + rest(s.cat) + "}";
    return answer.c_str();
}

// The sheet cell a tile code shows in a room of sheet row `tileRow`: [left, top].
EMSCRIPTEN_KEEPALIVE const char* quill_editor_cell(int tileRow, int code) {
    answer = "[" + std::to_string(quill::sheet::tileLeft(quill::storedTileCode(code))) + "," +
             std::to_string(quill::sheet::tileTop(tileRow)) + "]";
    return answer.c_str();
}

// Where room `level`'s goal marker waits, where it comes to rest once revealed, and the
// cell it shows: {"from":[x,y],"rest":[x,y],"cell":[left,top]}.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_goal(int level) {
    quill::Game game(quill::levelNumbers(document.text()));
    game.startUp();
    game.startAtLevel(level);
    const quill::GoalMarker& from = game.state.goalMarker;
    const quill::GoalMarker rest = quill::restingPlace(from, game.state.tileMap);
    answer = "{\"from\":[" + number(from.x) + "," + number(from.y) + "],\"rest\":[" + number(rest.x) + "," +
             number(rest.y) + "],\"cell\":[" + std::to_string(from.sprite.cell.left) + "," +
             std::to_string(from.sprite.cell.top) + "]}";
    return answer.c_str();
}

// The file as a level link: {"link"}, or {"problem"}.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_link() {
    answer = quill::web::levelLinkAnswer(quill::levelNumbers(document.text()));
    return answer.c_str();
}

// A level link's file, 13 lines a level: {"levels"}, or {"problem"}.
EMSCRIPTEN_KEEPALIVE const char* quill_editor_from_link(const char* link) {
    answer = quill::web::levelsOfLinkAnswer(link);
    return answer.c_str();
}

}  // extern "C"

int main() { return 0; }
