// main.cpp (the page) — the game in a browser page: the page's script (main.js and its
// modules, beside this) calls the functions below, and main starts the game with what the
// page's address asks:
//   --levels-link TEXT   the levels of a level link (#levels=TEXT) in place of the shipped ones
//   --start-level N      play begins on level N (&start=N)
//   --replay FILE        a replay of a script (?replay=URL)
//   --run TEXT           a run link's run (#run=TEXT), with its splits
//   --trace              each frame's trace line on the console (&trace=1)
//   --timer, --ghost none|best|route|link   the racer's choices (kept by the page)
#include <emscripten.h>

#include <optional>
#include <string>

#include "game/Frame.h"
#include "json/Json.h"
#include "platform/web/BrowserKeys.h"
#include "platform/web/Page.h"
#include "sim/Script.h"
#include "toolkit/Assets.h"

namespace {

quill::Page page;

// clang-format off
EM_JS(void, jsFail, (const char* line), { Quill.fail(UTF8ToString(line)); });
// A problem with what the page's address asks for: said, with the shipped levels offered.
EM_JS(void, jsRefuse, (const char* line), { Quill.refuse(UTF8ToString(line)); });
// clang-format on

std::optional<quill::GhostChoice> ghostChoice(const std::string& name) {
    if (name == "none") return quill::GhostChoice::None;
    if (name == "best") return quill::GhostChoice::Best;
    if (name == "route") return quill::GhostChoice::Route;
    if (name == "link") return quill::GhostChoice::Link;
    return std::nullopt;
}

// A string the page reads before the next call (a function's answer).
const char* answer(std::string text) {
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

}  // namespace

extern "C" {

// The numbers, names and paths the page's script uses, as JSON, so that it never copies
// them by hand: the picture's size, the window events it sends, the sound statuses it
// reports, the music's number among the sounds, the numbers of the on-screen touch
// controls, how many levels a level file holds and where the shipped one is, and the
// most bytes a script (a replay) may hold.
EMSCRIPTEN_KEEPALIVE const char* quill_constants() {
    using quill::EventType;
    using quill::SoundStatus;
    using quill::TouchControl;
    static const std::string json =
        "{\"picture\":[" + std::to_string(quill::kPictureWidth) + "," + std::to_string(quill::kPictureHeight) +
        "],\"event\":{\"LostFocus\":" + std::to_string(static_cast<int>(EventType::LostFocus)) +
        ",\"GainedFocus\":" + std::to_string(static_cast<int>(EventType::GainedFocus)) +
        ",\"MouseButtonPressed\":" + std::to_string(static_cast<int>(EventType::MouseButtonPressed)) +
        ",\"Resized\":" + std::to_string(static_cast<int>(EventType::Resized)) +
        "},\"sound\":{\"Stopped\":" + std::to_string(static_cast<int>(SoundStatus::Stopped)) +
        ",\"Paused\":" + std::to_string(static_cast<int>(SoundStatus::Paused)) +
        ",\"Playing\":" + std::to_string(static_cast<int>(SoundStatus::Playing)) +
        "},\"music\":" + std::to_string(static_cast<int>(quill::SoundId::Music)) +
        ",\"touch\":{\"Left\":" + std::to_string(static_cast<int>(TouchControl::Left)) +
        ",\"Right\":" + std::to_string(static_cast<int>(TouchControl::Right)) +
        ",\"Jump\":" + std::to_string(static_cast<int>(TouchControl::Jump)) +
        ",\"Action\":" + std::to_string(static_cast<int>(TouchControl::Action)) +
        "},\"levels\":" + std::to_string(quill::kLastLevel) + ",\"levelFile\":" + quill::web::quoted(quill::kLevelFile) +
        ",\"scriptBytes\":" + std::to_string(quill::kMaxScriptBytes) + "}";
    return json.c_str();
}

// The game's code of a key as the browser names it (KeyboardEvent.code), or -1 for a key
// the game has no name for.
EMSCRIPTEN_KEEPALIVE int quill_key_code(const char* browserCode) {
    return quill::keyOfBrowserCode(browserCode).value_or(-1);
}

// A key of the page's keyboard went down (`alt`: with an Alt key held) or up.
EMSCRIPTEN_KEEPALIVE void quill_key_down(int code, int alt) { page.keyDown(code, alt != 0); }
EMSCRIPTEN_KEEPALIVE void quill_key_up(int code) { page.keyUp(code); }

// A window event of the page (a number of quill_constants' "event").
EMSCRIPTEN_KEEPALIVE void quill_event(int type) { page.windowEvent(static_cast<quill::EventType>(type)); }

// Gamepads, as the page's Gamepad API reports them (standard: its "standard" mapping);
// an axis position runs from -100 to 100.
EMSCRIPTEN_KEEPALIVE void quill_pad_connected(int pad, int standard) {
    page.padConnected(static_cast<unsigned>(pad), standard != 0);
}
EMSCRIPTEN_KEEPALIVE void quill_pad_disconnected(int pad) { page.padDisconnected(static_cast<unsigned>(pad)); }
EMSCRIPTEN_KEEPALIVE void quill_pad_button(int pad, int button, int down) {
    page.padButton(static_cast<unsigned>(pad), static_cast<unsigned>(button), down != 0);
}
EMSCRIPTEN_KEEPALIVE void quill_pad_axis(int pad, int axis, double position) {
    page.padAxis(static_cast<unsigned>(pad), static_cast<unsigned>(axis), static_cast<float>(position));
}

// An on-screen control (a number of quill_constants' "touch") went down (1) or up (0).
EMSCRIPTEN_KEEPALIVE void quill_touch(int control, int down) {
    page.touch(static_cast<quill::TouchControl>(control), down != 0);
}
// A tap on the picture, outside the controls.
EMSCRIPTEN_KEEPALIVE void quill_tap() { page.tap(); }

// The page is hidden (1, after the focus loss it sends) or shown again (0).
EMSCRIPTEN_KEEPALIVE void quill_hidden(int hidden) { page.hidden(hidden != 0); }

// "Play again": a fresh game from the title, on the page's input.
EMSCRIPTEN_KEEPALIVE void quill_restart() { page.startGame(); }

// A few facts about the game for the page and its tests, as JSON.
EMSCRIPTEN_KEEPALIVE const char* quill_status() { return answer(page.status()); }

// The levels played, as a level file's tidy text (for the level tools' worker).
EMSCRIPTEN_KEEPALIVE const char* quill_levels_text() { return answer(page.levelsText()); }

// The timer shown (1) or not (0).
EMSCRIPTEN_KEEPALIVE void quill_set_timer(int on) { page.setTimer(on != 0); }
// The ghost: "none", "best", "route" or "link" (the run of the page's run link).
EMSCRIPTEN_KEEPALIVE void quill_set_ghost(const char* name) {
    if (const auto choice = ghostChoice(name)) page.setGhost(*choice);
}
// The solver's route through room `level`, for the route's ghost.
EMSCRIPTEN_KEEPALIVE void quill_add_route(int level, const char* script) { page.addRoute(level, script); }
// Plays the solver's route through room `level` from the room's start: "" when it plays,
// else what is wrong with the script.
EMSCRIPTEN_KEEPALIVE const char* quill_watch_route(int level, const char* script) {
    std::string error;
    return answer(page.watchRoute(level, script, error) ? "" : error);
}

}  // extern "C"

int main(int argc, char** argv) {
    std::string replayPath;
    std::optional<std::string> levelsLink, runLink;  // given, even empty
    int startLevel = 1;
    bool trace = false, timer = false;
    quill::GhostChoice ghost = quill::GhostChoice::None;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--replay" && more) replayPath = argv[++i];
        else if (arg == "--levels-link" && more) levelsLink = argv[++i];
        else if (arg == "--run" && more) runLink = argv[++i];
        else if (arg == "--ghost" && more) ghost = ghostChoice(argv[++i]).value_or(quill::GhostChoice::None);
        else if (arg == "--start-level" && more) {
            const std::string n = argv[++i];
            if (n.size() != 1 || n[0] < '1' || n[0] > '0' + quill::kLastLevel) {
                const std::string levels = ": the levels are 1 to " + std::to_string(quill::kLastLevel) + ".";
                jsRefuse((n.empty() ? "The address names no level to start on (#start= is empty)" + levels
                                    : "There is no level " + n + " to start on" + levels)
                             .c_str());
                return 0;
            }
            startLevel = n[0] - '0';
        } else if (arg == "--trace") trace = true;
        else if (arg == "--timer") timer = true;
    }
    page.useShippedLevels();
    std::string problem;
    if (levelsLink && !page.useLevelLink(*levelsLink, problem)) {
        jsRefuse(("The level link cannot be played: " + problem + ".").c_str());
        return 0;
    }
    page.setStartLevel(startLevel);
    page.setTimer(timer);
    page.setGhost(ghost);
    page.setTrace(trace);
    // The game's own start-up binds the page's decoded sheets, font and sounds to the
    // game's images and sounds; a replay draws and sounds through the same ones.
    std::string error;
    if (runLink) {
        if (!page.startRun(*runLink, error)) {
            jsRefuse(("The run link cannot be played: " + error + ".").c_str());
            return 0;
        }
    } else if (!replayPath.empty()) {
        if (!page.startReplay(replayPath, error)) {
            jsFail(error.c_str());
            return 0;
        }
    } else {
        page.startGame();
    }
    // The first frame at once, then the steps due at each of the display's animation
    // frames.
    page.firstFrame();
    emscripten_set_main_loop([] { page.tick(); }, 0, 0);
    return 0;
}
