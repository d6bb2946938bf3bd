// Page.cpp — see Page.h.
#include "platform/web/Page.h"

#include <emscripten.h>

#include <cstdlib>
#include <sstream>

#include "record/Recorder.h"
#include "record/RunLink.h"
#include "sim/Trace.h"
#include "toolkit/Assets.h"
#include "links/LevelLink.h"

namespace quill {
namespace {

// clang-format off
EM_JS(void, jsLog, (const char* line), { console.log(UTF8ToString(line)); });
EM_JS(void, jsEnded, (), { Quill.ended(); });
EM_JS(void, jsFrameTime, (double ms, int steps), { Quill.frameTime(ms, steps); });
EM_JS(void, jsPollPads, (), { Quill.pollPads(); });
EM_JS(void, jsTimer, (const char* lines), { Quill.drawTimer(JSON.parse(UTF8ToString(lines))); });
EM_JS(void, jsNewBest, (const char* sha, const char* link), { Quill.keepBest(UTF8ToString(sha), UTF8ToString(link)); });
EM_JS(void, jsRunFinished, (const char* link), { Quill.runFinished(UTF8ToString(link)); });
// The best run kept for levels of this SHA-256 (a run link, or "").
EM_JS(char*, jsBestRun, (const char* sha), {
  const link = String(Quill.bestRun(UTF8ToString(sha)) || String());
  const size = lengthBytesUTF8(link) + 1;
  const text = _malloc(size);
  stringToUTF8(link, text, size);
  return text;
});
// clang-format on

}  // namespace

void Page::useLevels(LevelNumbers levels, bool shipped) {
    levels_ = std::move(levels);
    shippedLevels_ = shipped;
    levelsSha256_ = quill::levelsSha256(levels_);
    // The best run kept for these levels (a run link, from the browser's storage); a text
    // that is no whole run on them is passed over.
    char* link = jsBestRun(levelsSha256_.c_str());
    best_ = readBestRun(link, levelsSha256_);
    std::free(link);
}

void Page::useShippedLevels() { useLevels(readLevelNumbers(AssetPaths().levels), true); }

bool Page::useLevelLink(const std::string& text, std::string& problem) {
    std::optional<LevelNumbers> levels = readLevelLink(text, problem);
    if (!levels) return false;
    useLevels(std::move(*levels), false);
    return true;
}

std::string Page::levelsText() const { return tidyLevelText(levels_); }

void Page::addRoute(int level, const std::string& script) {
    std::istringstream in(script);
    std::string error;
    if (std::optional<Script> route = parseScript(in, "route", error)) routes_[level] = std::move(*route);
}

std::optional<Ghost> Page::ghostOf(GhostChoice choice) const {
    switch (choice) {
    case GhostChoice::Best:
        if (best_) return Ghost::ofRecording(recordingOf(*best_), levels_);
        break;
    case GhostChoice::Link:
        if (ghostRun_) return Ghost::ofRecording(recordingOf(*ghostRun_), levels_);
        break;
    case GhostChoice::Route:
        if (!routes_.empty()) return Ghost::ofRoutes(routes_, levels_);
        break;
    case GhostChoice::None: break;
    }
    return std::nullopt;
}

void Page::setTimer(bool on) {
    timer_ = on;
    if (racing_ && !runReplay_) racing_->setTimer(on);
}

void Page::setGhost(GhostChoice choice) {
    ghost_ = choice;
    if (racing_) racing_->setGhost(ghostOf(choice));
}

void Page::begin(int level, bool skipScreens, bool recordRun) {
    // The clock first: the time spent loading counts against the title's 4 seconds.
    clockStart_ = webNow();
    const AssetPaths paths;
    webSetTitle(kWindowTitle);
    webUseFont(paths.font);
    for (int id = 0; id < kSoundCount; ++id) webUseSound(static_cast<SoundId>(id), paths.sound(id));
    webUseImage(ImageId::TileSheet, paths.sprites);
    game_ = Game(levels_);
    game_.startUp();
    webUseImage(ImageId::ActorSheet, paths.sprites);
    game_.startAtLevel(level);
    events_ = EventQueue();
    inputs_ = InputMap();
    script_.reset();
    cursor_.reset();
    replayInput_ = ScriptedInput();
    replaySounds_ = SoundModel();
    clock_ = FrameClock(kFrameRate, FrameClock::kAnimationTolerance);
    ended_ = false;
    steps_ = 0;
    runOffered_ = false;
    runReplay_ = false;
    recordRun_ = recordRun;
    RacingOptions racing;
    racing.timer = timer_;
    racing.ghost = ghostOf(ghost_);
    racing.best = best_;
    racing.levelsSha256 = levelsSha256_;
    racing.startLevel = level;
    if (!shippedLevels_) racing.carriedLevels = levels_;
    racing_.emplace(std::move(racing));
    if (skipScreens) {
        const FrameOutput output = game_.skipScreens(replaySounds_.status(SoundId::Music));
        webPlay(output);
        replaySounds_.play(output);
    }
}

void Page::startGame() { begin(startLevel_, false, true); }

void Page::replay(Script script, double startupSeconds) {
    script_ = std::move(script);
    replayInput_.setClock(startupSeconds);
    cursor_.emplace(*script_);
}

bool Page::startReplay(const std::string& path, std::string& error) {
    std::optional<Script> script = loadScript(path, error);
    if (!script) return false;
    int level = startLevel_;
    double startupSeconds = 0;
    if (const auto& header = script->recording) {
        // A recording starts where it was made, on the levels it names.
        if (startLevel_ != 1) {
            error = path + ": a recording starts where its first line says; it takes no start level";
            return false;
        }
        if (!recordingFitsLevels(*header, path, shippedLevels_ ? "the shipped levels" : "the level link", levels_, error))
            return false;
        level = header->startLevel;
        startupSeconds = header->startupSeconds;
    }
    begin(level, false, false);
    replay(std::move(*script), startupSeconds);
    return true;
}

bool Page::startRun(const std::string& link, std::string& error) {
    std::optional<Run> run = readRunLink(link, error);
    if (!run) return false;
    if (run->levels) useLevels(*run->levels, false);
    if (run->header.levelsSha256 != levelsSha256_) {
        error = run->levels ? "the levels the link carries are not the ones it names"
                            : "the run was made on other levels than this game's, and does not carry them";
        return false;
    }
    ghostRun_ = run;  // raced as "the linked run" once it has been watched
    begin(run->header.startLevel, false, false);
    runReplay_ = true;
    racing_->setTimer(true);
    replay(recordingOf(*run), run->header.startupSeconds);
    return true;
}

bool Page::watchRoute(int level, const std::string& script, std::string& error) {
    std::istringstream in(script);
    std::optional<Script> route = parseScript(in, "the route", error);
    if (!route) return false;
    begin(level, true, false);
    replay(std::move(*route), 0);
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
    racing_->frame(input, output.readClock, game_.state);
    drawPicture(game_.state, output.view, picture_);
    racing_->decorate(picture_);
    if (trace_) {
        traceLine_.clear();
        const SoundStatus music = replaying() ? replaySounds_.status(SoundId::Music) : webMusicStatus();
        appendTraceLine(traceLine_, steps_, game_.state, output, music);
        jsLog(traceLine_.c_str());
    }
    if (recordRun_) offerRun();
    return !game_.finished();
}

// The player's run, once finished: kept when it is the best on these levels, and offered
// as a link.
void Page::offerRun() {
    if (std::optional<Run> best = racing_->newBest()) {
        jsNewBest(levelsSha256_.c_str(), runLink(*best).c_str());
        best_ = std::move(best);
    }
    if (!runOffered_ && racing_->run()) {
        runOffered_ = true;
        jsRunFinished(runLink(*racing_->run()).c_str());
    }
}

void Page::present() {
    replayPicture(picture_, kPictureWidth, kPictureHeight, canvas_);
    // The timer over the picture's top-left corner (drawn by the page, as the desktop's).
    const std::vector<TimerLine> lines = racing_->timerLines();
    if (lines.empty()) return;
    std::string json = "[";
    for (const TimerLine& line : lines)
        json += (json.size() > 1 ? ",{\"text\":\"" : "{\"text\":\"") + line.text + "\",\"tone\":" +
                std::to_string(line.tone) + "}";
    json += "]";
    jsTimer(json.c_str());
}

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

// The splits so far: [{"room","frame"}...], the frame counted from the run's start.
std::string Page::splitsJson() const {
    std::string json;
    if (!racing_) return json;
    for (const Split& s : racing_->timer().splits())
        json += (json.empty() ? "" : ",") + std::string("{\"room\":") + std::to_string(s.room) +
                ",\"frame\":" + std::to_string(racing_->timer().splitTime(s)) + ",\"at\":" +
                std::to_string(s.frame) + "}";
    return json;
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
           ",\"skips\":" + std::to_string(clock_.skips()) + ",\"levels\":\"" + levelsSha256_ +
           "\",\"runTime\":" + std::to_string(racing_ ? racing_->timer().time(steps_) : 0) + ",\"splits\":[" +
           splitsJson() + "],\"ghost\":" + flag(racing_ && racing_->ghostShown()) + "}";
}

}  // namespace quill
