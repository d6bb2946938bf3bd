// main.cpp (the page) — the game in a browser page: the page's script (quill.js) calls the
// functions below, and main starts the game, or a replay of a script (`--replay FILE`,
// the page's ?replay=URL), with each frame's trace line on the console when asked
// (`--trace`, the page's &trace=1).
#include <emscripten.h>

#include <string>

#include "game/Frame.h"
#include "game/Keys.h"
#include "platform/web/Page.h"

namespace {

quill::Page page;

// clang-format off
EM_JS(void, jsFail, (const char* line), { Quill.fail(UTF8ToString(line)); });
// clang-format on

}  // namespace

extern "C" {

// The numbers the page's script uses, as JSON, so that it never copies them by hand:
// the picture's size, the window events it sends, the sound statuses it reports, the
// music's number among the sounds and the numbers of the on-screen touch controls.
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
        ",\"Action\":" + std::to_string(static_cast<int>(TouchControl::Action)) + "}}";
    return json.c_str();
}

// The code of a key name (Keys.h), or -1 for a key the game has no name for.
EMSCRIPTEN_KEEPALIVE int quill_key_code(const char* name) { return quill::keyFromName(name).value_or(-1); }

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
EMSCRIPTEN_KEEPALIVE const char* quill_status() {
    static std::string json;
    json = page.status();
    return json.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    std::string replayPath;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--replay" && i + 1 < argc) replayPath = argv[++i];
        else if (arg == "--trace") trace = true;
    }
    // The game's own start-up binds the page's decoded sheets, font and sounds to the
    // game's images and sounds; a replay draws and sounds through the same ones.
    page.startGame();
    page.setTrace(trace);
    if (std::string error; !replayPath.empty() && !page.startReplay(replayPath, error)) {
        jsFail(error.c_str());
        return 0;
    }
    // The first frame at once, then the steps due at each of the display's animation
    // frames.
    page.firstFrame();
    emscripten_set_main_loop([] { page.tick(); }, 0, 0);
    return 0;
}
