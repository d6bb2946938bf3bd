// Page.cpp — see Page.h.
#include "platform/web/Page.h"

#include <emscripten.h>

#include <cstdlib>
#include <sstream>

#include "links/LevelLink.h"
#include "record/Recorder.h"
#include "record/RunLink.h"
#include "toolkit/Assets.h"

namespace quill {
namespace {

// clang-format off
EM_JS(void, jsLog, (const char* line), { console.log(UTF8ToString(line)); });
EM_JS(void, jsEnded, (), { Quill.ended(); });
EM_JS(void, jsFrameTime, (double ms, int steps), { Quill.frameTime(ms, steps); });
EM_JS(void, jsPollPads, (), { Quill.pollPads(); });
EM_JS(void, jsNewBest, (const char* sha, const char* link), { Quill.keepBest(UTF8ToString(sha), UTF8ToString(link)); });
EM_JS(void, jsRunFinished, (const char* link), { Quill.runFinished(UTF8ToString(link)); });
// The best run kept for levels of this SHA-256 (a run link, or ""), at most `most`
// characters of it (a longer text is no run link all the same).
EM_JS(char*, jsBestRun, (const char* sha, int most), {
  const link = String(Quill.bestRun(UTF8ToString(sha)) || String()).slice(0, most);
  const size = lengthBytesUTF8(link) + 1;
  const text = _malloc(size);
  stringToUTF8(link, text, size);
  return text;
});
// The best run kept for levels of this SHA-256 is none this game can take: kept aside
// under a name that says why (`reason`), and the player told (`problem`).
EM_JS(void, jsSetBestAside, (const char* sha, const char* reason, const char* problem), {
  Quill.setBestAside(UTF8ToString(sha), UTF8ToString(reason), UTF8ToString(problem));
});
// clang-format on

}  // namespace

void Page::useLevels(LevelNumbers levels, Levels which) {
    levels_ = std::move(levels);
    shippedLevels_ = which == Levels::Shipped;
    levelsSha256_ = quill::levelsSha256(levels_);
    // The best run kept for these levels (a run link, from the browser's storage); a text
    // that is no whole run on them is never taken, nor lost: it is kept aside.
    char* link = jsBestRun(levelsSha256_.c_str(), static_cast<int>(kMaxRunLinkChars + 1));
    const std::string text = link;
    std::free(link);
    best_.reset();
    if (text.empty()) return;  // no best yet
    BestRunRead kept = readBestRun(text, levelsSha256_);
    if (kept.run) best_ = std::move(kept.run);
    else jsSetBestAside(levelsSha256_.c_str(), kept.reason.c_str(), kept.problem.c_str());
}

void Page::useShippedLevels() { useLevels(readLevelNumbers(AssetPaths().levels), Levels::Shipped); }

bool Page::useLevelLink(const std::string& text, std::string& problem) {
    std::optional<LevelNumbers> levels = readLevelLink(text, problem);
    if (!levels) return false;
    useLevels(std::move(*levels), Levels::Carried);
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
    if (runner_.racing() && !runReplay_) runner_.racing()->setTimer(on);
}

void Page::setGhost(GhostChoice choice) {
    ghost_ = choice;
    if (runner_.racing()) runner_.racing()->setGhost(ghostOf(choice));
}

bool Page::LiveInput::next(SoundStatus music, FrameInput& input) {
    input = page_.events_.nextFrame(page_.devices_.clockSeconds(), music);
    return true;
}

void Page::applySettings(const Settings& settings) {
    inputs_.setControls(settings.controls, mapped_);
    inputs_.setHoldFree(settings.holdFree, mapped_);
    arriveMapped();
    if (settings.speed != settings_.speed) {
        clock_ = FrameClock(stepsPerSecond(settings.speed), FrameClock::kAnimationTolerance);
        devices_.clock.setRate(Devices::nanoseconds(), settings.speed);
        devices_.speed = settings.speed;
    }
    settings_ = settings;
}

void Page::ConsoleTrace::lineAdded() {
    lines.pop_back();  // the console ends each line itself
    jsLog(lines.c_str());
    lines.clear();
}

void Page::begin(int level, Played played) {
    devices_.replaying = played != Played::Player;
    devices_.model = SoundModel();
    const bool screens = played == Played::Replay || (played == Played::Player && !playTest_);
    runner_.start(AssetPaths(), GameStart{levels_, level, screens});
    events_ = EventQueue();
    inputs_ = InputMap(settings_.controls, settings_.holdFree);
    runner_.setInput(&live_);
    runner_.trace(trace_ ? &console_ : nullptr);
    clock_ = FrameClock(stepsPerSecond(settings_.speed), FrameClock::kAnimationTolerance);
    ended_ = false;
    runOffered_ = false;
    runReplay_ = false;
    recordRun_ = played == Played::Player && !playTest_;
    RacingOptions racing;
    racing.timer = timer_;
    racing.ghost = ghostOf(ghost_);
    racing.best = best_;
    racing.levelsSha256 = levelsSha256_;
    racing.startLevel = level;
    if (!shippedLevels_) racing.carriedLevels = levels_;
    runner_.race(std::move(racing));
}

void Page::startGame() { begin(startLevel_, Played::Player); }

bool Page::startReplay(const std::string& path, std::string& error) {
    const std::string levelsName = shippedLevels_ ? "the shipped levels" : "the level link";
    std::optional<ReplayPlan> plan =
        readReplay(path, levelsName, levels_, startLevel_ == 1 ? 0 : startLevel_, Force::No, error);
    if (!plan) return false;
    begin(plan->startLevel, Played::Replay);
    runner_.replay(std::move(plan->script));
    return true;
}

bool Page::startRun(const std::string& link, std::string& error) {
    std::optional<Run> run = readRunLink(link, error);
    if (!run) return false;
    if (run->levels) useLevels(*run->levels, Levels::Carried);
    if (run->header.levelsSha256 != levelsSha256_) {
        error = run->levels ? "the levels the link carries are not the ones it names"
                            : "the run was made on other levels than this game's, and does not carry them";
        return false;
    }
    ghostRun_ = run;  // raced as "the linked run" once it has been watched
    begin(run->header.startLevel, Played::Replay);
    runReplay_ = true;
    runner_.racing()->setTimer(true);
    runner_.replay(recordingOf(*run));
    return true;
}

bool Page::watchRoute(int level, const std::string& script, std::string& error) {
    std::istringstream in(script);
    std::optional<Script> route = parseScript(in, "the route", error);
    if (!route) return false;
    begin(level, Played::Route);
    runner_.replay(std::move(*route));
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
    case WindowAction::Quit:      // a page has no window to close: Esc is the browser's
    case WindowAction::Settings:  // the page's own settings are its script's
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
    if (shownScreen(runner_.state()) == Screen::Play) return;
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
    if (runner_.racing() != nullptr) runner_.racing()->noteSpeed(settings_.speed);
    if (!runner_.runFrame()) return false;
    // What "walk / use without holding" hold lets go as the state says.
    inputs_.frameDone(runner_.state(), mapped_);
    arriveMapped();
    if (recordRun_) offerRun();
    return !runner_.finished();
}

// The player's run, once finished: kept when it is the best on these levels, and offered
// as a link.
void Page::offerRun() {
    Racing& racing = *runner_.racing();
    if (std::optional<Run> best = racing.newBest()) {
        jsNewBest(levelsSha256_.c_str(), runLink(*best).c_str());
        best_ = std::move(best);
    }
    if (!runOffered_ && racing.run()) {
        runOffered_ = true;
        jsRunFinished(runLink(*racing.run()).c_str());
    }
}

void Page::present() { replayPicture(runner_.picture(), kPictureWidth, kPictureHeight, canvas_); }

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
    const Racing* racing = runner_.racing();
    if (racing == nullptr) return json;
    for (const Split& s : racing->timer().splits())
        json += (json.empty() ? "" : ",") + std::string("{\"room\":") + std::to_string(s.room) +
                ",\"frame\":" + std::to_string(racing->timer().splitTime(s)) + ",\"at\":" +
                std::to_string(s.frame) + "}";
    return json;
}

std::string Page::status() const {
    const GameState& g = runner_.state();
    const Racing* racing = runner_.racing();
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    const KeySet& held = replaying() ? runner_.replayInput()->queue().held() : events_.held();
    return std::string("{\"steps\":") + std::to_string(runner_.frames()) + ",\"screen\":\"" +
           screenName(shownScreen(g)) + "\",\"level\":" + std::to_string(g.levelNumber) +
           ",\"paused\":" + flag(g.paused) + ",\"x\":" + std::to_string(g.player.x) +
           ",\"y\":" + std::to_string(g.player.y) + ",\"jumping\":" + flag(g.player.jumping) +
           ",\"itemUsed\":" + flag(g.goalMarker.itemUsed) +
           ",\"left\":" + flag(held.has(key::Left)) + ",\"right\":" + flag(held.has(key::Right)) +
           ",\"jump\":" + flag(held.has(key::Space)) +
           ",\"actionKey\":" + flag(held.has(key::X) || held.has(key::C)) + ",\"ended\":" + flag(ended_) +
           ",\"skips\":" + std::to_string(clock_.skips()) + ",\"levels\":\"" + levelsSha256_ +
           "\",\"runTime\":" + std::to_string(racing ? racing->timer().time(runner_.frames()) : 0) +
           ",\"splits\":[" + splitsJson() + "],\"ghost\":" + flag(racing && racing->ghostShown()) + "}";
}

}  // namespace quill
