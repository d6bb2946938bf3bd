// main.cpp (the worker) — the level tools in a browser's Web Worker, as the page and the
// editor use them: the solver (the editor's verdict, the page's routes) and a run link's
// check (the page's #run=), from the very C++ the native tools run (quillibrant-solve,
// quillibrant-sim --verify-link), so that the pages get exactly their answers. The
// worker's script (solver-worker.js) calls the functions below; each answers in JSON. A
// search reports its progress as it goes; a page cancels one by ending the worker.
#include <emscripten.h>

#include <optional>
#include <string>

#include "json/Json.h"
#include "levels/Solver.h"
#include "platform/scripted/RunCheck.h"
#include "platform/scripted/Simulation.h"
#include "record/Recorder.h"

namespace {

// clang-format off
EM_JS(void, jsProgress, (int job, double states), { postMessage({ job: job, progress: states }); });
// A way through found while the search looks on for a shorter one: its answer as `found`.
EM_JS(void, jsFound, (int job, double states, const char* found),
      { postMessage({ job: job, progress: states, found: JSON.parse(UTF8ToString(found)) }); });
// clang-format on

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
// Vodiv's place every other frame and the cell he shows there ([left, top, 1 when he
// faces left]: the editor's slider moves him along it), where he uses the item and
// where he reaches the goal.
std::string routeOf(const quill::Script& script, int level, const quill::LevelNumbers& levels) {
    quill::SimOptions options;
    options.levels = levels;
    options.startLevel = level;
    quill::Simulation sim(options);
    std::string path, cells, used, reached;
    bool wasUsed = false, wasComplete = false;
    sim.run(script, [&](const quill::Simulation& s) {
        const quill::GameState& g = s.state();
        if (g.levelNumber != level || g.gameFinished) return;
        const std::string at = "[" + number(g.player.x) + "," + number(g.player.y) + "]";
        if (s.frames() % 2 == 1) {
            path += (path.empty() ? "" : ",") + at;
            cells += (cells.empty() ? "[" : ",[") + std::to_string(g.player.sprite.cell.left) + "," +
                     std::to_string(g.player.sprite.cell.top) + "," + (g.player.facingLeft ? "1" : "0") + "]";
        }
        if (g.goalMarker.itemUsed && !wasUsed) used = at;
        if (g.levelComplete && !wasComplete) reached = at;
        wasUsed = g.goalMarker.itemUsed;
        wasComplete = g.levelComplete;
    });
    return "{\"path\":[" + path + "],\"cells\":[" + cells + "],\"itemUsedAt\":" + (used.empty() ? "null" : used) +
           ",\"goalReachedAt\":" + (reached.empty() ? "null" : reached) + "}";
}

// The solver's answer as the worker gives it: {"level","outcome","verdict","frames",
// "states","bound","mostStates","reason","script","route"}, `bound` the states it may keep
// and `mostStates` the most it would search when asked to search longer.
std::string solveAnswer(const quill::levels::SolveResult& r, int level, const quill::LevelNumbers& levels,
                        long bound, long mostStates) {
    return std::string("{\"level\":") + std::to_string(level) + ",\"outcome\":\"" + outcomeName(r.outcome) +
           "\",\"verdict\":" + quoted(quill::levels::verdict(r)) + ",\"frames\":" + std::to_string(r.frames) +
           ",\"states\":" + std::to_string(r.states) + ",\"bound\":" + std::to_string(bound) +
           ",\"mostStates\":" + std::to_string(mostStates) + ",\"reason\":" + quoted(r.reason) +
           ",\"script\":" + quoted(r.solved ? quill::formatScript(r.script) : "") +
           ",\"route\":" + (r.solved ? routeOf(r.script, level, levels) : "null") + "}";
}

}  // namespace

extern "C" {

// The solver's verdict on level `level` of a level file's text, with its script and
// route when it finds one; progress goes out as {"job","progress"} messages, and each way
// through found before the answer (the first, then each shorter) as {"job","progress",
// "found"}, "found" holding what the answer would. The search keeps at most `maxStates`
// states (0: the solver's own bound; the editor's "Search longer" asks for more, up to
// kLongestSearch times that bound, which a browser's memory still holds).
EMSCRIPTEN_KEEPALIVE const char* quill_worker_solve(int job, const char* text, int level, double maxStates) {
    constexpr long kLongestSearch = 10;
    const quill::LevelNumbers levels = quill::levelNumbers(text);
    quill::levels::SolveOptions options;
    const double most = static_cast<double>(options.maxStates * kLongestSearch);
    if (maxStates >= 1) options.maxStates = static_cast<long>(maxStates < most ? maxStates : most);
    options.progress = [job](long states) {
        jsProgress(job, static_cast<double>(states));
        return true;
    };
    const long bound = options.maxStates, mostStates = static_cast<long>(most);
    options.found = [job, level, &levels, bound, mostStates](const quill::levels::SolveResult& r) {
        jsFound(job, static_cast<double>(r.states), solveAnswer(r, level, levels, bound, mostStates).c_str());
        return true;
    };
    answer = solveAnswer(quill::levels::solveLevel(level, levels, options), level, levels, bound, mostStates);
    return answer.c_str();
}

// A run link played again and held against what it says, on the levels it carries or else
// on `shipped` (the game's own level file's text): {"kind","text","frames"}, the kind
// "verified", "not", "other" (made on other levels) or "broken" (no run link; `text` says
// why), the text in the simulator's words (quillibrant-sim --verify-link): what the run
// verified (its levels, where it starts and ends) and its splits.
EMSCRIPTEN_KEEPALIVE const char* quill_worker_verify(const char* link, const char* shipped) {
    std::string problem;
    const std::optional<quill::Run> run = quill::readRunLink(link, problem);
    if (!run) {
        answer = "{\"kind\":\"broken\",\"text\":" + quoted(problem) + ",\"frames\":0}";
        return answer.c_str();
    }
    const quill::LevelNumbers shippedLevels = quill::levelNumbers(shipped);
    const quill::RunVerdict v = quill::verifyRun(*run, shippedLevels, quill::levelsSha256(shippedLevels));
    const char* kind = v.kind == quill::RunVerdict::Kind::Verified      ? "verified"
                       : v.kind == quill::RunVerdict::Kind::OtherLevels ? "other"
                                                                       : "not";
    answer = std::string("{\"kind\":\"") + kind + "\",\"text\":" + quoted(v.text) +
             ",\"frames\":" + std::to_string(v.frames) + "}";
    return answer.c_str();
}

}  // extern "C"

int main() { return 0; }
