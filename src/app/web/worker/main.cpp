// main.cpp (the worker) — the level tools in a browser's Web Worker: the checker, the
// solver, level links and where the goal marker comes to rest, from the very C++ the
// native tools run, so that the page and the editor get exactly their answers. The
// worker's script (solver-worker.js) calls the functions below; each answers in JSON. A
// search reports its progress as it goes; the page cancels one by ending the worker.
#include <emscripten.h>

#include <optional>
#include <string>

#include "json/Json.h"
#include "game/Game.h"
#include "levels/LevelCheck.h"
#include "levels/Solver.h"
#include "platform/scripted/RunCheck.h"
#include "platform/scripted/Simulation.h"

namespace {

// clang-format off
EM_JS(void, jsProgress, (int job, double states), { postMessage({ job: job, progress: states }); });
// A way through found while the search looks on for a shorter one: its answer as `found`.
EM_JS(void, jsFound, (int job, double states, const char* found),
      { postMessage({ job: job, progress: states, found: JSON.parse(UTF8ToString(found)) }); });
// clang-format on

std::optional<quill::levels::SheetCells> sheet;
std::string answer;

using quill::web::number;
using quill::web::quoted;

const char* outcomeName(quill::levels::Outcome o) {
    switch (o) {
    case quill::levels::Outcome::Finished: return "finished";
    case quill::levels::Outcome::CannotBeFinished: return "cannot";
    case quill::levels::Outcome::NoRouteFound: return "none";
    case quill::levels::Outcome::Cancelled: return "cancelled";
    }
    return "?";
}

// The way a solver's script takes through its level, replayed from the level's start:
// Vodiv's place every other frame, where he uses the item and where he reaches the goal.
std::string routeOf(const quill::Script& script, int level, const quill::LevelNumbers& levels) {
    quill::SimOptions options;
    options.levels = levels;
    options.startLevel = level;
    quill::Simulation sim(options);
    std::string path, used, reached;
    bool wasUsed = false, wasComplete = false;
    sim.run(script, [&](const quill::Simulation& s) {
        const quill::GameState& g = s.state();
        if (g.levelNumber != level || g.gameFinished) return;
        const std::string at = "[" + number(g.player.x) + "," + number(g.player.y) + "]";
        if (s.frames() % 2 == 1) path += (path.empty() ? "" : ",") + at;
        if (g.goalMarker.itemUsed && !wasUsed) used = at;
        if (g.levelComplete && !wasComplete) reached = at;
        wasUsed = g.goalMarker.itemUsed;
        wasComplete = g.levelComplete;
    });
    return "{\"path\":[" + path + "],\"itemUsedAt\":" + (used.empty() ? "null" : used) +
           ",\"goalReachedAt\":" + (reached.empty() ? "null" : reached) + "}";
}

// The solver's answer as the worker gives it: {"level","outcome","verdict","frames",
// "states","reason","script","route"}.
std::string solveAnswer(const quill::levels::SolveResult& r, int level, const quill::LevelNumbers& levels) {
    return std::string("{\"level\":") + std::to_string(level) + ",\"outcome\":\"" + outcomeName(r.outcome) +
           "\",\"verdict\":" + quoted(quill::levels::verdict(r)) + ",\"frames\":" + std::to_string(r.frames) +
           ",\"states\":" + std::to_string(r.states) + ",\"reason\":" + quoted(r.reason) +
           ",\"script\":" + quoted(r.solved ? quill::formatScript(r.script) : "") +
           ",\"route\":" + (r.solved ? routeOf(r.script, level, levels) : "null") + "}";
}

}  // namespace

extern "C" {

// The sprite sheet's pixels (RGBA, row by row), for the checker's look at the tiles' cells.
EMSCRIPTEN_KEEPALIVE void quill_worker_sheet(const unsigned char* rgba, int width, int height) {
    sheet = quill::levels::sheetCellsOf(rgba, width, height, "assets/sprites.png");
}

// The checker's problems of a level file's text: {"problems":[{"line","column","message"}...]}.
EMSCRIPTEN_KEEPALIVE const char* quill_worker_check(const char* text) {
    const quill::levels::CheckResult r = quill::levels::checkLevelText(text, sheet ? &*sheet : nullptr);
    answer = "{\"problems\":[";
    for (std::size_t i = 0; i < r.problems.size(); ++i) {
        const quill::levels::Problem& p = r.problems[i];
        answer += (i == 0 ? "" : ",") + std::string("{\"line\":") + std::to_string(p.line) +
                  ",\"column\":" + std::to_string(p.column) + ",\"message\":" + quoted(p.message) + "}";
    }
    answer += "],\"completeLevels\":" + std::to_string(r.completeLevels) + "}";
    return answer.c_str();
}

// The solver's verdict on level `level` of a level file's text, with its script and
// route when it finds one; progress goes out as {"job","progress"} messages, and each way
// through found before the answer (the first, then each shorter) as {"job","progress",
// "found"}, "found" holding what the answer would.
EMSCRIPTEN_KEEPALIVE const char* quill_worker_solve(int job, const char* text, int level) {
    const quill::LevelNumbers levels = quill::levelNumbers(text);
    quill::levels::SolveOptions options;
    options.progress = [job](long states) {
        jsProgress(job, static_cast<double>(states));
        return true;
    };
    options.found = [job, level, &levels](const quill::levels::SolveResult& r) {
        jsFound(job, static_cast<double>(r.states), solveAnswer(r, level, levels).c_str());
        return true;
    };
    answer = solveAnswer(quill::levels::solveLevel(level, levels, options), level, levels);
    return answer.c_str();
}

// A level file's text as a level link: {"link"} (or {"problem"} for a file too long).
EMSCRIPTEN_KEEPALIVE const char* quill_worker_link(const char* text) {
    answer = quill::web::levelLinkAnswer(quill::levelNumbers(text));
    return answer.c_str();
}

// A level link's file, 13 lines a level: {"levels"}, or {"problem"}.
EMSCRIPTEN_KEEPALIVE const char* quill_worker_from_link(const char* link) {
    answer = quill::web::levelsOfLinkAnswer(link);
    return answer.c_str();
}

// Where the goal marker of level `level` waits and comes to rest once revealed:
// {"from":[x,y],"rest":[x,y]}.
EMSCRIPTEN_KEEPALIVE const char* quill_worker_goal(const char* text, int level) {
    quill::Game game(quill::levelNumbers(text));
    game.startUp();
    game.startAtLevel(level);
    const quill::GoalMarker& from = game.state.goalMarker;
    const quill::GoalMarker rest = quill::restingPlace(from, game.state.tileMap);
    answer = "{\"from\":[" + number(from.x) + "," + number(from.y) + "],\"rest\":[" + number(rest.x) + "," +
             number(rest.y) + "]}";
    return answer.c_str();
}

// A run link played again and held against what it says, on the levels it carries or else
// on `shipped` (the game's own level file's text): {"kind","text","frames"}, the kind
// "verified", "not", "other" (made on other levels) or "broken" (no run link; `text` says
// why), the text in the simulator's words (quillibrant-sim --verify-link).
EMSCRIPTEN_KEEPALIVE const char* quill_worker_verify(const char* link, const char* shipped) {
    std::string problem;
    const std::optional<quill::Run> run = quill::readRunLink(link, problem);
    if (!run) {
        answer = "{\"kind\":\"broken\",\"text\":" + quoted(problem) + ",\"frames\":0}";
        return answer.c_str();
    }
    const quill::RunVerdict v = quill::verifyRun(*run, quill::levelNumbers(shipped));
    const char* kind = v.kind == quill::RunVerdict::Kind::Verified      ? "verified"
                       : v.kind == quill::RunVerdict::Kind::OtherLevels ? "other"
                                                                       : "not";
    answer = std::string("{\"kind\":\"") + kind + "\",\"text\":" + quoted(v.text) +
             ",\"frames\":" + std::to_string(v.frames) + "}";
    return answer.c_str();
}

}  // extern "C"

int main() { return 0; }
