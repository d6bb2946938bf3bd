// main.cpp (the page) — the game in a browser page: the page's script (main.js and its
// modules, beside this) calls the functions below (the player's settings among them, for
// its Controls panel and live region), and main starts the game with what the page's
// address asks:
//   --levels-link TEXT   the levels of a level link (#levels=TEXT) in place of the shipped ones
//   --start-level N      play begins on level N (&start=N)
//   --play-test          the level editor's play-test: play at once, the title and intro
//                        skipped (&play=room)
//   --replay FILE        a replay of a script (?replay=URL)
//   --run TEXT           a run link's run (#run=TEXT), with its splits
//   --trace              each frame's trace line on the console (&trace=1)
//   --timer, --ghost none|best|route|link   the racer's choices (kept by the page)
#include <emscripten.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/Frame.h"
#include "game/Keys.h"
#include "json/Json.h"
#include "platform/web/BrowserKeys.h"
#include "platform/web/Page.h"
#include "sim/Script.h"
#include "toolkit/Assets.h"
#include "toolkit/Settings.h"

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

std::string list(const std::vector<std::string>& items) {
    std::string json;
    for (const std::string& item : items) json += (json.empty() ? "" : ",") + quill::web::quoted(item);
    return "[" + json + "]";
}

// The settings as the Controls panel shows them: each action with its title, keys and
// buttons; the preset they are (or null), the presets; the speeds, the other settings;
// what is wrong with the controls.
std::string settingsJson(const quill::Settings& s) {
    using namespace quill;
    std::string actions;
    for (std::size_t a = 0; a < kActions; ++a) {
        const Action action = static_cast<Action>(a);
        std::vector<std::string> keys, buttons;
        for (const KeyChord& k : s.controls.of(action).keys) keys.push_back(keyChordName(k));
        for (const PadButton b : s.controls.of(action).buttons) buttons.push_back(std::string(padButtonName(b)));
        actions += std::string(a == 0 ? "" : ",") + "{\"name\":" + web::quoted(actionName(action)) +
                   ",\"title\":" + web::quoted(actionTitle(action)) + ",\"keys\":" + list(keys) +
                   ",\"buttons\":" + list(buttons) + "}";
    }
    std::string presets;
    for (std::size_t p = 0; p < kPresets; ++p)
        presets += std::string(p == 0 ? "" : ",") + "{\"name\":" + web::quoted(presetName(static_cast<Preset>(p))) +
                   ",\"title\":" + web::quoted(presetTitle(static_cast<Preset>(p))) + "}";
    const std::optional<Preset> preset = s.controls.matchingPreset();
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    return "{\"actions\":[" + actions + "],\"preset\":" + (preset ? web::quoted(presetName(*preset)) : "null") +
           ",\"presets\":[" + presets + "],\"speed\":" + std::to_string(s.speed) +
           ",\"speeds\":[50,60,70,80,90,100],\"walkWithoutHolding\":" + flag(s.holdFree.walk) +
           ",\"useWithoutHolding\":" + flag(s.holdFree.use) +
           ",\"largeCaptions\":" + web::quoted(captionPlaceName(s.captions)) +
           ",\"musicVolume\":" + std::to_string(s.musicVolume) +
           ",\"effectsVolume\":" + std::to_string(s.effectsVolume) +
           ",\"problems\":" + list(controlProblems(s.controls)) + "}";
}

// Settings read from `text` and played with: "" when read whole; else "line N: problem"
// (and the settings stay as they were).
std::string useSettingsText(const std::string& text) {
    quill::SettingsProblem problem;
    const std::optional<quill::Settings> s = quill::parseSettings(text, problem);
    if (!s) return "line " + std::to_string(problem.line) + ": " + problem.text;
    page.applySettings(*s);
    return "";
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

// --- the player's settings (toolkit/Settings.h), for the Controls panel ---------------
// Their text, as the page keeps it in its storage.
EMSCRIPTEN_KEEPALIVE const char* quill_settings_text() { return answer(quill::formatSettings(page.settings())); }
// Plays with the settings of a text (the page's kept one): "" when it reads whole, else
// "line N: problem", the settings left as they were.
EMSCRIPTEN_KEEPALIVE const char* quill_use_settings(const char* text) { return answer(useSettingsText(text)); }
// One setting changed, as a line of the text ("speed = 70", "large-captions = over",
// "walk-without-holding = on", "music-volume = 40", "jump = Space J"): "" or the problem.
EMSCRIPTEN_KEEPALIVE const char* quill_set_setting(const char* line) {
    const std::string wanted = line;
    const std::string name = wanted.substr(0, wanted.find('='));
    std::string text, kept;
    std::istringstream lines(quill::formatSettings(page.settings()));
    const auto word = [](const std::string& l) {
        const std::size_t at = l.find_first_not_of(' '), end = l.find_first_of(" =", at);
        return at == std::string::npos ? std::string() : l.substr(at, end - at);
    };
    for (std::string l; std::getline(lines, l);)
        if (word(l) != word(name)) text += l + "\n";
    return answer(useSettingsText(text + wanted + "\n"));
}
// The settings as JSON (settingsJson above).
EMSCRIPTEN_KEEPALIVE const char* quill_settings_json() { return answer(settingsJson(page.settings())); }
// Gives key `code` (quill_key_code; `alt`: with an Alt key) to action `name` (walk-left,
// jump...) in place `slot` (past the last: one more key), taking it from the action that
// had it: what to tell the player ("" nothing, "X moved from Use to Jump", or why not).
EMSCRIPTEN_KEEPALIVE const char* quill_bind_key(const char* action, int slot, int code, int alt) {
    const std::optional<quill::Action> a = quill::actionFromName(action);
    if (!a || slot < 0) return answer("there is no action " + std::string(action));
    quill::Settings s = page.settings();
    std::string said = s.controls.bindKey(*a, static_cast<std::size_t>(slot), quill::KeyChord{code, alt != 0});
    page.applySettings(s);
    return answer(said);
}
// The same for a gamepad button by its place (PadSouth, PadStart, PadLeft...).
EMSCRIPTEN_KEEPALIVE const char* quill_bind_button(const char* action, int slot, const char* button) {
    const std::optional<quill::Action> a = quill::actionFromName(action);
    const std::optional<quill::PadButton> b = quill::padButtonFromName(button);
    if (!a || !b || slot < 0) return answer("there is no action " + std::string(action) + " or button " + button);
    quill::Settings s = page.settings();
    std::string said = s.controls.bindButton(*a, static_cast<std::size_t>(slot), *b);
    page.applySettings(s);
    return answer(said);
}
// Takes the key (or button) in place `slot` off action `name`.
EMSCRIPTEN_KEEPALIVE void quill_clear_key(const char* action, int slot, int button) {
    const std::optional<quill::Action> a = quill::actionFromName(action);
    if (!a || slot < 0) return;
    quill::Settings s = page.settings();
    if (button != 0) s.controls.clearButton(*a, static_cast<std::size_t>(slot));
    else s.controls.clearKey(*a, static_cast<std::size_t>(slot));
    page.applySettings(s);
}
// The controls of a preset ("current", "left-handed", "one-handed-right"); 0 for no such.
EMSCRIPTEN_KEEPALIVE int quill_use_preset(const char* name) {
    const std::optional<quill::Preset> p = quill::presetFromName(name);
    if (!p) return 0;
    quill::Settings s = page.settings();
    s.controls = quill::Controls::preset(*p);
    page.applySettings(s);
    return 1;
}
// The text the frame last shown shows, for the live region: {"speaker","text"} (speaker ""
// for the screens, the help and the pause notice), or null when none shows.
EMSCRIPTEN_KEEPALIVE const char* quill_caption() {
    const std::optional<quill::Caption> c = page.caption();
    if (!c) return "null";
    return answer("{\"speaker\":" + quill::web::quoted(c->speaker) + ",\"text\":" + quill::web::quoted(c->text) + "}");
}

}  // extern "C"

int main(int argc, char** argv) {
    std::string replayPath;
    std::optional<std::string> levelsLink, runLink;  // given, even empty
    int startLevel = 1;
    bool trace = false, timer = false, playTest = false;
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
        else if (arg == "--play-test") playTest = true;
        else if (arg == "--timer") timer = true;
    }
    page.useShippedLevels();
    std::string problem;
    if (levelsLink && !page.useLevelLink(*levelsLink, problem)) {
        jsRefuse(("The level link cannot be played: " + problem + ".").c_str());
        return 0;
    }
    page.setStartLevel(startLevel);
    page.setPlayTest(playTest);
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
