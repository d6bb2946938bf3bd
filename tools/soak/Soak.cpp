// Soak.cpp — the soak's input generator, its level scrambler and the per-frame checks.
#include "Soak.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "game/Game.h"
#include "game/Keys.h"
#include "platform/scripted/Simulation.h"
#include "world/LevelFile.h"

namespace quill::soak {
namespace {

// splitmix64: small, fast, and the same sequence on every machine and compiler.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from low to high, both included.
    long between(long low, long high) {
        return low + static_cast<long>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // True with probability p.
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }

private:
    std::uint64_t state_;
};

// Per frame: how often a key changes, a window event arrives, the window is closed.
constexpr double kKeyChangeChance = 0.04;
constexpr double kEventChance = 0.003;
constexpr double kCloseChance = 1.0 / 15000;
constexpr double kScreensChance = 0.2;   // runs that start with the title and intro
constexpr long kAssistMinFrames = 120;   // frames between two carries of Vodiv
constexpr long kAssistMaxFrames = 900;

// The keys the game reads get most of the changes; any other key now and then.
constexpr int kGameKeys[] = {key::Left, key::Right, key::Space, key::X, key::C};

constexpr EventType kWindowEvents[] = {EventType::Resized, EventType::LostFocus,
                                       EventType::GainedFocus, EventType::MouseButtonPressed,
                                       EventType::Other};

// The level number on the ending.
constexpr int kFinishedLevelNumber = kLastLevel + 1;

bool finite(float v) { return std::isfinite(v); }

std::string describe(const char* what, float x, float y) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s at (%.9g, %.9g)", what, static_cast<double>(x),
                  static_cast<double>(y));
    return buffer;
}

void checkFinite(const char* what, std::initializer_list<float> values,
                 std::vector<std::string>& problems) {
    for (float v : values)
        if (!finite(v)) {
            problems.push_back(std::string(what) + " has a value that is not finite");
            return;
        }
}

// The level file as a list of tokens, split as the game splits it.
std::vector<std::string> readTokens(const std::string& path) {
    LevelFile file(path);
    std::vector<std::string> tokens;
    for (LevelToken t; file.next(t);) tokens.push_back(t.text);
    return tokens;
}

// A hand-edited level file gone wrong: header values and tile codes changed at random,
// now and then a token that is not a number or a file cut short.
std::string scramble(const std::vector<std::string>& shipped, Random& random) {
    std::vector<std::string> tokens = shipped;
    static const char* const kOddCodes[] = {"-5", "-1", "0", "1", "2", "3", "4", "7", "9",
                                            "1000", "-2147483648", "2147483647", "+2", "007"};
    static const char* const kJunk[] = {"x", "1.5", "99999999999", "--1", "", "2e3", "0x10"};
    const std::size_t blocks = tokens.size() / kLevelBlockValues;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t base = b * kLevelBlockValues;
        for (std::size_t h = 0; h < kLevelHeaderValues; ++h) {
            if (!random.chance(0.2)) continue;
            long v = 0;
            if (h == 0) v = random.between(-2, 10);                // tileRow
            else if (h < 3) v = random.between(-3, 8);             // types
            else if (h % 2 == 1) v = random.between(-3, 24);       // a column
            else v = random.between(-3, 15);                       // a row
            if (random.chance(0.03)) v = random.chance(0.5) ? 2147483647L : -2147483647L;
            tokens[base + h] = std::to_string(v);
        }
        const long changes = random.between(0, 30);
        for (long i = 0; i < changes; ++i)
            tokens[base + kLevelHeaderValues + static_cast<std::size_t>(random.between(0, kTileCount - 1))] =
                kOddCodes[random.between(0, std::size(kOddCodes) - 1)];
    }
    if (!tokens.empty() && random.chance(0.1))
        tokens[static_cast<std::size_t>(random.between(0, static_cast<long>(tokens.size()) - 1))] =
            kJunk[random.between(0, std::size(kJunk) - 1)];
    if (!tokens.empty() && random.chance(0.1))
        tokens.resize(static_cast<std::size_t>(random.between(0, static_cast<long>(tokens.size()))));

    static const char* const kSpaces[] = {" ", "\n", "\t", "  ", "\r\n"};
    std::string text;
    for (const std::string& t : tokens) {
        text += t;
        text += kSpaces[random.chance(0.8) ? 0 : random.between(1, 4)];
    }
    return text;
}

// One run: a fresh game from start-up to a close or a quit from the ending.
struct Run {
    std::unique_ptr<Simulation> sim;
    bool scrambled = false;
    bool assisted = false;
    long assistCountdown = 0;
    int lastLevel = 1;
    // For scrambled levels: who was inside the room after the previous frame of this
    // level (Vodiv, item, piece 1, piece 2, goal marker).
    bool wasInside[5] = {};
    bool insideKnown = false;
};

void insideFlags(const GameState& g, bool out[5]) {
    out[0] = !isOutsideLevel(g.player.x, g.player.y);
    out[1] = !isOutsideLevel(g.actionItem.x, g.actionItem.y);
    out[2] = !isOutsideLevel(g.flyingPieces[0].x, g.flyingPieces[0].y);
    out[3] = !isOutsideLevel(g.flyingPieces[1].x, g.flyingPieces[1].y);
    out[4] = !isOutsideLevel(g.goalMarker.x, g.goalMarker.y);
}

}  // namespace

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void checkFrame(const GameState& g, bool shippedLevels, std::vector<std::string>& problems) {
    // Every actor's numbers stay finite.
    const Player& p = g.player;
    checkFinite("Vodiv", {p.x, p.y, p.vx, p.vy}, problems);
    checkFinite("the stranger", {g.stranger.x, g.stranger.y, g.stranger.vx, g.stranger.vy},
                problems);
    checkFinite("the cat", {g.cat.x, g.cat.y, g.cat.vx, g.cat.vy}, problems);
    const Prop& item = g.actionItem;
    checkFinite("the action item", {item.x, item.y, item.vx, item.vy, item.sprite.angle}, problems);
    for (const Prop& piece : g.flyingPieces)
        checkFinite("a flying piece", {piece.x, piece.y, piece.vx, piece.vy}, problems);
    const GoalMarker& goal = g.goalMarker;
    checkFinite("the goal marker", {goal.x, goal.y, goal.vx, goal.vy}, problems);
    checkFinite("the camera", {g.view.centerX, g.view.centerY}, problems);

    // Vodiv's speeds: his top speed either way holds after every update, and the fall
    // limit caps vy.
    if (!(p.vx >= -Player::kTopSpeed && p.vx <= Player::kTopSpeed) || !(p.vy <= kFallLimit))
        problems.push_back(describe("Vodiv's speed out of its limits", p.vx, p.vy));

    // Vodiv starts every level at (0, 0), inside; his moves never take him out.
    if (isOutsideLevel(p.x, p.y)) problems.push_back(describe("Vodiv outside the room", p.x, p.y));
    // The shipped levels place every prop inside, and a prop's moves never take it out.
    if (shippedLevels) {
        if (isOutsideLevel(item.x, item.y))
            problems.push_back(describe("the action item outside the room", item.x, item.y));
        for (const Prop& piece : g.flyingPieces)
            if (isOutsideLevel(piece.x, piece.y))
                problems.push_back(describe("a flying piece outside the room", piece.x, piece.y));
        if (isOutsideLevel(goal.x, goal.y))
            problems.push_back(describe("the goal marker outside the room", goal.x, goal.y));
    }

    // The fade and the level number. What the fade can leave in fadeAlpha at the end of
    // a frame: 0 .. kLastFadeAlpha in steps of kFadeStep (the step that would pass
    // kFadeEnd advances the level instead, which sets it back to 0).
    const int alpha = g.fadeAlpha;
    if (alpha > kLastFadeAlpha || alpha % kFadeStep != 0)
        problems.push_back("fadeAlpha " + std::to_string(alpha) + " is not a fade step");
    if (alpha != 0 && !g.levelComplete)
        problems.push_back("fadeAlpha " + std::to_string(alpha) + " with no level complete");
    if (g.levelNumber < 1 || g.levelNumber > kFinishedLevelNumber)
        problems.push_back("levelNumber " + std::to_string(g.levelNumber) + " out of 1..6");
    if (g.gameFinished != (g.levelNumber == kFinishedLevelNumber))
        problems.push_back("gameFinished " + std::string(g.gameFinished ? "set" : "clear") +
                           " at level " + std::to_string(g.levelNumber));
    // (The goal test still runs on the ending and may set levelComplete again: no fade
    // follows, so fadeAlpha stays 0.)

    // A quit comes only from a close, or from a key pressed on the ending.
    if (g.quitRequested && g.lastEvent.type != EventType::Closed &&
        !(g.gameFinished && g.lastEvent.type == EventType::KeyPressed))
        problems.push_back("quit with no close and no key on the ending");

    // The room: a stored code is never 3; solid tiles have code 0, 1 (a 3) or 2; codes 0
    // and 2 are solid except the one tile the turning item may open.
    int opened = 0;
    for (int c = 0; c < kGridColumns; ++c)
        for (int r = 0; r < kGridRows; ++r) {
            const Tile& t = g.tileMap.at(c, r);
            const bool solidCode = t.code == 0 || t.code == 2;
            if (t.code == 3 || (t.solid && !solidCode && t.code != 1))
                problems.push_back("tile (" + std::to_string(c) + ", " + std::to_string(r) +
                                   ") code " + std::to_string(t.code) + " solid " +
                                   (t.solid ? "set" : "clear"));
            if (solidCode && !t.solid) ++opened;
        }
    if (opened > 1 || (opened == 1 && !(g.goalMarker.itemUsed && g.actionItem.type == kValveItem)))
        problems.push_back(std::to_string(opened) + " solid tiles opened");
}

Report run(const Options& options) {
    Report report;
    Random random(options.seed);
    const std::vector<std::string> shipped = readTokens(options.levels);
    std::string scratch = options.scratchFile;
    if (scratch.empty())
        scratch = (std::filesystem::temp_directory_path() /
                   ("quill-soak-" + std::to_string(getpid()) + ".txt"))
                      .string();
    const auto start = std::chrono::steady_clock::now();

    Run run;
    std::vector<std::string> problems;
    const auto fail = [&](const std::string& what) {
        ++report.failureCount;
        if (static_cast<int>(report.failures.size()) >= options.maxFailures) return;
        const int level = run.sim ? run.sim->state().levelNumber : 0;
        report.failures.push_back("frame " + std::to_string(report.frames) + " (run " +
                                  std::to_string(report.runs) + ", level " +
                                  std::to_string(level) +
                                  (run.scrambled ? ", scrambled levels" : "") + "): " + what);
    };

    const auto startRun = [&] {
        run = Run{};
        SimOptions sim;
        sim.paths.levels = options.levels;
        run.scrambled = !shipped.empty() && random.chance(options.scrambledShare);
        if (run.scrambled) {
            std::ofstream(scratch, std::ios::trunc) << scramble(shipped, random);
            sim.paths.levels = scratch;
            ++report.scrambledRuns;
        }
        sim.startLevel = static_cast<int>(random.between(1, kLastLevel));
        sim.screens = random.chance(kScreensChance);
        sim.startupSeconds = static_cast<double>(random.between(0, 50)) / 10.0;
        run.sim = std::make_unique<Simulation>(sim);
        run.assisted = random.chance(options.assistShare);
        run.assistCountdown = random.between(kAssistMinFrames, kAssistMaxFrames);
        run.lastLevel = run.sim->state().levelNumber;
        ++report.runs;
    };

    // The soak's own hand: carries Vodiv to the unused item (holding X), or to the
    // revealed goal marker, if that spot is inside the room.
    const auto assist = [&] {
        GameState& g = run.sim->game.state;
        if (g.screen != Screen::Play || g.levelComplete || g.gameFinished) return;
        if (--run.assistCountdown > 0) return;
        run.assistCountdown = random.between(kAssistMinFrames, kAssistMaxFrames);
        float x = g.goalMarker.x, y = g.goalMarker.y;
        if (!g.goalMarker.itemUsed) {
            x = g.actionItem.x;
            y = g.actionItem.y;
            if (!run.sim->input.queue().isHeld(key::X)) run.sim->input.pressKey(key::X);
        }
        if (isOutsideLevel(x, y)) return;
        g.player.x = x;
        g.player.y = y;
        g.player.vx = g.player.vy = 0;
    };

    const auto feedInput = [&] {
        ScriptedInput& input = run.sim->input;
        if (random.chance(kKeyChangeChance)) {
            const int k = random.chance(0.9)
                              ? kGameKeys[random.between(0, std::size(kGameKeys) - 1)]
                              : static_cast<int>(random.between(0, key::Count - 1));
            if (input.queue().isHeld(k)) input.releaseKey(k);
            else input.pressKey(k);
            ++report.keyChanges;
        }
        if (random.chance(kEventChance)) {
            input.arrive(Event{kWindowEvents[random.between(0, std::size(kWindowEvents) - 1)]});
            ++report.eventsSent;
        }
        if (random.chance(kCloseChance)) {
            input.arrive(Event{EventType::Closed});
            ++report.eventsSent;
        }
    };

    startRun();
    while (report.frames < options.frames) {
        if (run.sim->stopped()) {
            const GameState& g = run.sim->state();
            if (g.lastEvent.type == EventType::Closed) ++report.closes;
            else ++report.endingQuits;
            startRun();
        }
        feedInput();
        if (run.assisted) assist();

        run.sim->runFrames(1);
        ++report.frames;
        const GameState& g = run.sim->state();
        // A frame asks for a handful of sounds at most; a full list would have lost one.
        if (run.sim->lastOutput().soundCount >= FrameOutput::kMaxSounds)
            fail("a frame asked for more sounds than its output holds");

        if (g.levelNumber != run.lastLevel) {
            if (g.levelNumber != run.lastLevel + 1)
                fail("level went from " + std::to_string(run.lastLevel) + " to " +
                     std::to_string(g.levelNumber));
            ++report.levelsCompleted;
            if (g.gameFinished) ++report.gamesFinished;
            run.lastLevel = g.levelNumber;
            run.insideKnown = false;
        }

        problems.clear();
        checkFrame(g, !run.scrambled, problems);
        if (run.scrambled) {
            // On a scrambled level a prop may start outside the room and stays there;
            // whatever is inside stays inside.
            bool inside[5];
            insideFlags(g, inside);
            static const char* const kWho[] = {"Vodiv", "the action item", "a flying piece",
                                               "a flying piece", "the goal marker"};
            if (run.insideKnown)
                for (int i = 0; i < 5; ++i)
                    if (run.wasInside[i] && !inside[i])
                        problems.push_back(std::string(kWho[i]) + " left the room");
            std::copy(std::begin(inside), std::end(inside), std::begin(run.wasInside));
            run.insideKnown = true;
        }
        for (const std::string& problem : problems) fail(problem);

        if (options.rssEvery > 0 && report.frames % options.rssEvery == 0) {
            const long rss = residentKiB();
            if (report.rssFirstKiB == 0) report.rssFirstKiB = rss;
            if (report.rssWarmKiB == 0 && report.frames >= options.rssWarmupFrames)
                report.rssWarmKiB = rss;
            report.rssPeakKiB = std::max(report.rssPeakKiB, rss);
            report.rssLastKiB = rss;
        }
    }
    run.sim.reset();
    if (report.scrambledRuns > 0) std::remove(scratch.c_str());

    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (report.rssWarmKiB > 0 && report.rssLastKiB - report.rssWarmKiB > options.maxRssGrowthKiB)
        fail("memory grew from " + std::to_string(report.rssWarmKiB) + " KiB to " +
             std::to_string(report.rssLastKiB) + " KiB");
    return report;
}

}  // namespace quill::soak
