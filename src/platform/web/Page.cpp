// Page.cpp — see Page.h.
#include "platform/web/Page.h"

#include <emscripten.h>

#include "toolkit/Assets.h"
#include "sim/Trace.h"

namespace quill {
namespace {

// clang-format off
EM_JS(void, jsLog, (const char* line), { console.log(UTF8ToString(line)); });
EM_JS(void, jsEnded, (), { Quill.ended(); });
EM_JS(void, jsFrameTime, (double ms, int steps), { Quill.frameTime(ms, steps); });
EM_JS(void, jsPollPads, (), { Quill.pollPads(); });
// clang-format on

}  // namespace

void Page::startGame() {
    // The clock first: the time spent loading counts against the title's 4 seconds.
    clockStart_ = webNow();
    const AssetPaths paths;
    webSetTitle(kWindowTitle);
    webUseFont(paths.font);
    for (int id = 0; id < kSoundCount; ++id) webUseSound(static_cast<SoundId>(id), paths.sound(id));
    webUseImage(ImageId::TileSheet, paths.sprites);
    game_ = Game(readLevelNumbers(paths.levels));
    game_.startUp();
    webUseImage(ImageId::ActorSheet, paths.sprites);
    events_ = EventQueue();
    inputs_ = InputMap();
    script_.reset();
    cursor_.reset();
    clock_ = FrameClock(kFrameRate, FrameClock::kAnimationTolerance);
    ended_ = false;
    steps_ = 0;
}

bool Page::startReplay(const std::string& path, std::string& error) {
    script_ = loadScript(path, error);
    if (!script_) return false;
    replayInput_ = ScriptedInput();
    replaySounds_ = SoundModel();
    if (script_->recording) replayInput_.setClock(script_->recording->startupSeconds);
    cursor_.emplace(*script_);
    return true;
}

void Page::arriveMapped() {
    for (const Event& e : mapped_) events_.arrive(e);
    mapped_.clear();
}

void Page::keyDown(int code, bool alt) {
    if (replaying()) return;
    switch (inputs_.keyPressed(code, alt, mapped_)) {
    case WindowAction::ToggleMute: webToggleMute(); break;
    case WindowAction::ToggleFullscreen: webToggleFullscreen(); break;
    case WindowAction::Quit:  // a page has no window to close: Esc is the browser's
    case WindowAction::None: break;
    }
    arriveMapped();
}

void Page::keyUp(int code) {
    if (replaying()) return;
    inputs_.keyReleased(code, mapped_);
    arriveMapped();
}

void Page::windowEvent(EventType type) {
    if (replaying()) return;
    if (type == EventType::LostFocus) inputs_.forgetHeld();  // the queue lets go of every key
    events_.arrive(Event{type, -1});
}

void Page::padConnected(unsigned pad, bool standard) {
    inputs_.padConnected(pad, standard ? PadLayout::Standard : PadLayout::Xbox);
}

void Page::padDisconnected(unsigned pad) {
    if (replaying()) return;
    inputs_.padDisconnected(pad, mapped_);
    arriveMapped();
}

void Page::padButton(unsigned pad, unsigned button, bool down) {
    if (replaying()) return;
    inputs_.padButton(pad, button, down, mapped_);
    arriveMapped();
}

void Page::padAxis(unsigned pad, unsigned axis, float position) {
    if (replaying()) return;
    inputs_.padAxis(pad, static_cast<PadAxis>(axis), position, mapped_);
    arriveMapped();
}

void Page::touch(TouchControl control, bool down) {
    if (replaying()) return;
    inputs_.touch(control, down, mapped_);
    arriveMapped();
}

void Page::tap() {
    if (replaying()) return;
    windowEvent(EventType::MouseButtonPressed);
    if (shownScreen(game_.state) == Screen::Play) return;
    inputs_.touch(TouchControl::Start, true, mapped_);
    inputs_.touch(TouchControl::Start, false, mapped_);
    arriveMapped();
}

void Page::hidden(bool hidden) {
    if (!hidden) {
        clock_.start();
        return;
    }
    clock_.stop();
    if (ended_) return;
    if (!step()) ended_ = true;
    present();
    if (ended_) jsEnded();
}

bool Page::step() {
    FrameInput input;
    if (replaying()) {
        if (game_.finished() || !cursor_->nextFrame(replayInput_)) return false;
        input = replayInput_.nextFrame(replaySounds_.status(SoundId::Music));
    } else {
        input = events_.nextFrame(static_cast<float>((webNow() - clockStart_) / 1000.0), webMusicStatus());
    }
    const FrameOutput output = game_.step(input);
    webPlay(output);
    if (replaying()) replaySounds_.play(output);
    ++steps_;
    drawPicture(game_.state, output.view, picture_);
    if (trace_) {
        traceLine_.clear();
        const SoundStatus music = replaying() ? replaySounds_.status(SoundId::Music) : webMusicStatus();
        appendTraceLine(traceLine_, steps_, game_.state, output, music);
        jsLog(traceLine_.c_str());
    }
    return !game_.finished();
}

void Page::present() { replayPicture(picture_, kPictureWidth, kPictureHeight, canvas_); }

void Page::firstFrame() {
    if (ended_) return;
    const double start = webNow();
    if (!step()) ended_ = true;
    present();
    jsFrameTime(webNow() - start, 1);
    if (ended_) jsEnded();
}

void Page::tick() {
    if (ended_) return;
    jsPollPads();
    const double start = webNow();
    const int due = clock_.due(static_cast<std::int64_t>(start * 1e6));
    for (int i = 0; i < due && !ended_; ++i)
        if (!step()) ended_ = true;
    if (due > 0) present();
    jsFrameTime(webNow() - start, due);
    if (ended_) jsEnded();
}

std::string Page::status() const {
    const GameState& g = game_.state;
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    const KeySet& held = replaying() ? replayInput_.queue().held() : events_.held();
    return std::string("{\"steps\":") + std::to_string(steps_) + ",\"screen\":\"" +
           screenName(shownScreen(g)) + "\",\"level\":" + std::to_string(g.levelNumber) +
           ",\"paused\":" + flag(g.paused) + ",\"x\":" + std::to_string(g.player.x) +
           ",\"y\":" + std::to_string(g.player.y) + ",\"jumping\":" + flag(g.player.jumping) +
           ",\"itemUsed\":" + flag(g.goalMarker.itemUsed) +
           ",\"left\":" + flag(held.has(key::Left)) + ",\"right\":" + flag(held.has(key::Right)) +
           ",\"jump\":" + flag(held.has(key::Space)) +
           ",\"actionKey\":" + flag(held.has(key::X) || held.has(key::C)) + ",\"ended\":" + flag(ended_) +
           ",\"skips\":" + std::to_string(clock_.skips()) + "}";
}

}  // namespace quill
