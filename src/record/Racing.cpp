// Racing.cpp — see Racing.h.
#include "record/Racing.h"

#include <cstdio>
#include <sstream>

namespace quill {
namespace {

// "+0.25 s" / "-1.00 s": a difference in time from the best's.
std::string difference(long frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f s", static_cast<double>(frames) / kFrameRate);
    return text;
}

std::string seconds(long frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / kFrameRate);
    return text;
}

}  // namespace

long runTime(const Run& run) {
    if (run.splits.empty() || run.splits.back().room != kEndingSplit) return -1;
    return run.splits.back().frame - run.splits.front().frame;
}

Racing::Racing(RacingOptions options) : options_(std::move(options)) {
    recording_.keepInMemory(options_.levelsSha256, options_.startLevel);
}

void Racing::frame(const FrameInput& input, bool readClock, const GameState& state) {
    ++frames_;
    recording_.frame(input, readClock);
    timer_.frame(frames_, state);
    if (options_.ghost) options_.ghost->follow(state);
    if (!run_ && timer_.finished()) {
        std::istringstream text(recording_.text());
        std::string error;
        const std::optional<Script> script = parseScript(text, "run", error);
        if (!script || !script->recording) return;
        Run run;
        run.header = *script->recording;
        run.header.speed = slowest_;
        run.commands = script->commands;
        run.levels = options_.carriedLevels;
        run.splits = timer_.splits();
        run.end = Split{0, run.splits.back().frame, run.splits.back().hash};
        run_ = std::move(run);
    }
}

void Racing::decorate(Picture& picture) const {
    if (options_.ghost)
        if (const auto ghost = options_.ghost->sprite()) drawBehindVodiv(picture, *ghost);
    const std::vector<TimerLine> lines = timerLines();
    if (lines.empty()) return;
    DrawPanel panel;  // top-left, the captions' size in play
    for (const TimerLine& line : lines) {
        const Color tone = line.tone < 0 ? Color{110, 230, 110, 255}
                           : line.tone > 0 ? Color{250, 110, 100, 255}
                                           : Color{255, 255, 255, 255};
        panel.lines.push_back({line.text, tone});
    }
    picture.panels.push_back(std::move(panel));
}

std::vector<TimerLine> Racing::timerLines() const {
    std::vector<TimerLine> lines;
    if (!options_.timer || !timer_.started()) return lines;  // nothing on the title and the intro
    const long time = timer_.time(frames_);
    lines.push_back({seconds(time) + "  " + std::to_string(time), 0});
    const Run* best = options_.best ? &*options_.best : nullptr;
    for (const Split& s : timer_.splits()) {
        TimerLine line{splitName(s.room) + "  " + seconds(timer_.splitTime(s)), 0};
        if (best && !best->splits.empty())
            for (const Split& b : best->splits)
                if (b.room == s.room) {
                    const long diff = timer_.splitTime(s) - (b.frame - best->splits.front().frame);
                    line.text += "  " + difference(diff);
                    line.tone = diff < 0 ? -1 : diff > 0 ? 1 : 0;
                }
        lines.push_back(line);
    }
    return lines;
}

std::optional<Run> Racing::newBest() {
    if (bestTaken_ || !run_) return std::nullopt;
    bestTaken_ = true;
    if (run_->splits.front().room != 1 || run_->header.speed != kFullSpeed) return std::nullopt;  // a whole run only, unassisted
    Run run = *run_;
    run.levels.reset();  // kept by its levels' SHA-256, beside them
    if (options_.best && runTime(*options_.best) >= 0 && runTime(*options_.best) <= runTime(run)) return std::nullopt;
    options_.best = run;
    return run;
}

BestRunRead readBestRun(std::string_view link, const std::string& levelsSha256) {
    BestRunRead read;
    std::optional<Run> run = readRunLink(link, read.problem);
    if (!run) {
        read.reason = !link.empty() && link[0] > kAssistedRunLinkVersion && link[0] <= '9' ? "later-version" : "broken";
    } else if (run->header.levelsSha256 != levelsSha256) {
        read.reason = "other-levels";
        read.problem = "it is a run on other levels";
    } else if (runTime(*run) < 0 || run->splits.front().room != 1) {
        read.reason = "not-whole";
        read.problem = "it is not a whole run";
    } else if (run->header.speed != kFullSpeed) {
        read.reason = "assisted";
        read.problem = "it was played below full speed";
    } else {
        read.run = std::move(run);
    }
    return read;
}

}  // namespace quill
