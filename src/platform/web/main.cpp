// main.cpp (web) — the game on the page: builds the web platform and steps the game on
// the display's animation frames, 120 steps per second of wall time.
//
// With `--replay FILE` (the page's ?replay=URL) the game runs headless from an input
// script, as `quillibrant-sim --screens` runs it, and the page draws and sounds what it
// does; `--trace` (the page's &trace=1) writes each frame's trace line to the console.
// When the game has quit (or the replay has run out) the page keeps the last frame and
// offers a fresh game.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/Game.h"
#include "game/Keys.h"
#include "platform/StepClock.h"
#include "platform/web/WebPlatform.h"
#include "sim/Simulation.h"
#include "sim/Trace.h"

namespace quill {
namespace {

// clang-format off
EM_JS(void, jsLog, (const char* line), { console.log(UTF8ToString(line)); });
EM_JS(void, jsError, (const char* line), { Quill.fail(UTF8ToString(line)); });
EM_JS(void, jsEnded, (), { Quill.ended(); });
EM_JS(void, jsFrameTime, (double ms, int steps), { Quill.frameTime(ms, steps); });
// clang-format on

constexpr Color kBlack{0, 0, 0, 255};

// A replay: the simulator's run of a script, a frame at a time, with the page's sounds
// following the headless platform's.
struct Replay {
    std::unique_ptr<Simulation> sim;
    Script script;
    std::size_t next = 0;     // the next command
    long framesLeft = 0;      // of the `frames` command being run
    bool trace = false;
    std::array<SoundStatus, kSoundCount> heard{};
    std::array<bool, kSoundCount> looping{};

    // Runs one frame; false when the script has run out or the game has quit.
    bool step() {
        while (framesLeft == 0) {
            if (next >= script.commands.size() || sim->stopped()) return false;
            const ScriptCommand& command = script.commands[next++];
            if (command.kind == ScriptCommand::Kind::Frames) framesLeft = command.frames;
            else sim->apply(command);
        }
        --framesLeft;
        const bool more = sim->runFrames(1, [this](const Simulation& s) {
            if (trace) jsLog(traceLine(s).c_str());
        });
        hear();
        return more;
    }

    // Plays on the page what the frame just run did to the headless platform's sounds.
    void hear() {
        const ScriptedPlatform& p = sim->platform;
        for (int i = 0; i < kSoundCount; ++i) {
            const auto id = static_cast<SoundId>(i);
            if (p.loop(id) != looping[i]) webSetSoundLoop(id, looping[i] = p.loop(id));
        }
        for (const SoundId id : p.soundsStartedLastFrame()) webPlaySound(id);
        for (int i = 0; i < kSoundCount; ++i) {
            const auto id = static_cast<SoundId>(i);
            const SoundStatus now = p.status(id);
            if (now == SoundStatus::Paused && heard[i] == SoundStatus::Playing) webPauseSound(id);
            if (now == SoundStatus::Stopped && heard[i] != SoundStatus::Stopped) webStopSound(id);
            heard[i] = now;
        }
    }
};

struct Page {
    StepClock clock;
    std::unique_ptr<WebPlatform> platform;
    std::unique_ptr<Game> game;
    std::unique_ptr<Replay> replay;
    bool ended = false;
    long steps = 0;  // frames the game has shown

    void startGame() {
        replay.reset();
        game.reset();
        platform = std::make_unique<WebPlatform>();
        game = std::make_unique<Game>(*platform);
        game->startUp();
        clock = StepClock();
        ended = false;
        steps = 0;
    }

    bool startReplay(const std::string& path, bool trace) {
        std::string error;
        auto script = loadScript(path, error);
        if (!script) {
            jsError(error.c_str());
            return false;
        }
        SimOptions options;
        options.screens = true;
        replay = std::make_unique<Replay>();
        replay->sim = std::make_unique<Simulation>(options);
        replay->script = std::move(*script);
        replay->trace = trace;
        return true;
    }

    // One step of whichever game runs; false once it has ended.
    bool step() {
        if (replay) {
            const bool more = replay->step();
            steps = replay->sim->frames();
            return more;
        }
        ++steps;
        game->step();
        return !game->finished();
    }

    void present() {
        if (replay) {
            presentToCanvas(replay->sim->platform.lastFrame(), kBlack);
        } else if (platform->takeShown()) {
            presentToCanvas(platform->shownFrame(), platform->shownClearColor());
        }
    }

    // One step outside the animation frames (the page is being hidden).
    void stepOnce() {
        if (ended) return;
        if (!step()) ended = true;
        present();
        if (ended) jsEnded();
    }

    void tick() {
        if (ended) return;
        const double start = emscripten_get_now();
        const int due = clock.due(static_cast<std::int64_t>(start * 1e6));
        for (int i = 0; i < due && !ended; ++i)
            if (!step()) ended = true;
        if (due > 0) present();
        jsFrameTime(emscripten_get_now() - start, due);
        if (ended) jsEnded();
    }
};

Page page;

}  // namespace
}  // namespace quill

extern "C" {

// Called by the page when it is hidden (1, after the focus loss it sends) and shown again
// (0). On hiding, the game takes one more step at once, so that it sees the focus loss
// (the pause picture, the music paused) although a hidden page gets no animation frames;
// then no time passes for it until the page is shown again.
EMSCRIPTEN_KEEPALIVE void quill_hidden(int hidden) {
    if (!hidden) {
        quill::page.clock.start();
        return;
    }
    quill::page.clock.stop();
    quill::page.stepOnce();
}

// A window event from the page: type as in Platform.h's EventType, key code or -1.
EMSCRIPTEN_KEEPALIVE void quill_event(int type, int key) {
    if (quill::page.platform && !quill::page.replay)
        quill::page.platform->arrive(quill::Event{static_cast<quill::EventType>(type), key});
}

// The code of a key name (Keys.h), or -1 for a key the game has no name for.
EMSCRIPTEN_KEEPALIVE int quill_key_code(const char* name) {
    return quill::keyFromName(name).value_or(-1);
}

// "Play again": a fresh game from the title, on the keyboard.
EMSCRIPTEN_KEEPALIVE void quill_restart() { quill::page.startGame(); }

// A few facts about the game for the page's tests, as JSON.
EMSCRIPTEN_KEEPALIVE const char* quill_status() {
    static std::string json;
    const quill::Game& g = quill::page.replay ? quill::page.replay->sim->game : *quill::page.game;
    const auto held = [&g](int key) { return g.platform->isKeyHeld(key); };
    const char* screen = g.shownScreen == quill::Screen::Title   ? "title"
                         : g.shownScreen == quill::Screen::Intro ? "intro"
                         : g.gameFinished                        ? "ending"
                                                                 : "play";
    json = std::string("{\"steps\":") + std::to_string(quill::page.steps) + ",\"screen\":\"" +
           screen + "\",\"level\":" + std::to_string(g.levelNumber) +
           ",\"paused\":" + (g.paused ? "true" : "false") + ",\"x\":" + std::to_string(g.player.x) +
           ",\"y\":" + std::to_string(g.player.y) +
           ",\"jumping\":" + (g.player.jumping ? "true" : "false") +
           ",\"itemUsed\":" + (g.goalMarker.itemUsed ? "true" : "false") +
           ",\"actionKey\":" + (held(quill::key::X) || held(quill::key::C) ? "true" : "false") +
           ",\"ended\":" + (quill::page.ended ? "true" : "false") +
           ",\"skips\":" + std::to_string(quill::page.clock.skips()) + "}";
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
    quill::page.startGame();
    if (!replayPath.empty() && !quill::page.startReplay(replayPath, trace)) return 0;
    emscripten_set_main_loop([] { quill::page.tick(); }, 0, 0);
    return 0;
}
