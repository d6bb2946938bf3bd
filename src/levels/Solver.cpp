// Solver.cpp — one level solved: the reach analysis, the search to the first way through,
// then the refinement (the local search over the route, the search on for a shorter line,
// the local search over that), every route confirmed by a replay of the whole game before
// it is reported; and the verdict's words.
#include "levels/Solver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "game/Rules.h"
#include "levels/Crew.h"
#include "levels/Reach.h"
#include "levels/Refine.h"
#include "levels/Route.h"
#include "levels/Search.h"
#include "platform/scripted/Simulation.h"

namespace quill::levels {

long replayLevel(const Script& script, int level, const LevelNumbers& file, long frameLimit) {
    SimOptions options;
    options.levels = file;
    options.startLevel = level;
    options.maxFrames = frameLimit;
    Simulation sim(options);
    long leftAt = -1;
    sim.run(script, [&](const Simulation& s) {
        if (leftAt < 0 && levelLeft(s.state(), level)) leftAt = s.frames();
    });
    return leftAt;
}

namespace {

// The refinement's fresh searches: their step lengths and weights, and their bounds as a
// share of the refinement's states.
struct Fresh {
    int macroFrames;
    float weight;
    float share;
};
constexpr Fresh kFresh[] = {{8, 1.0f, 2.5f}, {6, 1.0f, 2.5f}};
// A fresh search leaves aside states whose frames spent and this share of the estimate
// still to go pass the best route (the estimate is no bound: it often says more).
constexpr float kBeatShare = 0.75f;
// The searches along the best route: one from every so many frames of it, with this step
// length and weight, half the refinement's states each.
constexpr long kWindowFrames = 48;
constexpr int kWindowMacro = 4;
constexpr float kWindowWeight = 1.0f;

// The reach analysis's steps taken before the search begins, and the states the search
// keeps before the analysis is taken to its end.
constexpr long kStepsBeforeSearch = 6000;
constexpr long kStatesBeforeProof = 40000;
// The weight on the estimate from then on.
constexpr float kPatientWeight = 1.0f;

class Solving {
public:
    Solving(int level, const LevelNumbers& file, const SolveOptions& options)
        : level_(level), file_(file), options_(options), started_(std::chrono::steady_clock::now()) {
        result_.level = level;
    }

    SolveResult run();

private:
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    SolveResult& finish() {
        result_.solved = result_.outcome == Outcome::Finished;
        result_.seconds = elapsed();
        if (result_.firstSeconds == 0) result_.firstSeconds = result_.seconds;
        return result_;
    }
    // The route's script, the fade held on with its last keys, if a replay of the whole
    // game leaves the level when the route says (its touch of the goal, then the fade).
    bool confirm(const Route& route, long touch, Script& script) const {
        if (route.empty()) return false;
        Route played = route;
        played.push_back({route.back().keys, kFadeFrames});
        script = scriptOf(played);
        return replayLevel(script, level_, file_, touch + kFadeFrames + 10) == touch + kFadeFrames;
    }
    // Takes `route` as the answer, confirmed, and says so; false when the caller is to
    // look no further.
    bool take(const Route& route, long touch) {
        result_.frames = touch + kFadeFrames;
        result_.outcome = Outcome::Finished;
        result_.verified = true;
        best_ = route;
        bestTouch_ = touch;
        result_.solved = true;
        result_.seconds = elapsed();
        return !options_.found || options_.found(result_);
    }
    void figures(const Search& search) {
        result_.states = search.states() + searchedStates_;
        result_.expanded = search.expanded();
        result_.grain = search.grain();
        result_.simulatedFrames = search.simulatedFrames() + searchedFrames_ + refinedFrames_;
    }
    // The local search over `route`, and the kicks after it when `shake`: each shorter
    // route than the best is confirmed and taken as it comes.
    Route polish(Refiner& refiner, const Route& route, bool shake) {
        const Refiner::Better better = [&](const Route& shorter, long touch) {
            if (touch >= bestTouch_ || stop_) return true;  // shorter than where it began, not yet the best
            Script script;
            if (!confirm(shorter, touch, script)) return false;
            result_.script = script;
            stop_ = !take(shorter, touch);
            return true;
        };
        Route out = refiner.shorten(route, options_.refineChanges, better);
        if (shake && !stop_) out = refiner.shake(best_, options_.refineKicks, better);
        result_.changesTried = refiner.tried();
        result_.changesKept = refiner.kept();
        refinedFrames_ = refiner.simulatedFrames();
        return out;
    }
    // The analysis's answer, over: true (the outcome set) where it proves the level
    // cannot be finished; else its map, for the searches.
    bool proven(const ReachAnalysis& analysis) {
        const ReachProof& proof = analysis.proof();
        result_.reachSets = proof.sets;
        result_.reachSteps = proof.steps;
        result_.reachSeconds = elapsed();
        reach_ = proof.map;
        if (proof.reason.empty()) return false;
        result_.reason = proof.reason;
        result_.outcome = Outcome::CannotBeFinished;
        return true;
    }
    // A search's line to the goal, if it found one, polished.
    void follow(Refiner& refiner, const Search& search) {
        searchedStates_ += search.states();
        searchedFrames_ += search.simulatedFrames();
        if (search.found() && !stop_) polish(refiner, search.bestRoute(), false);
    }
    // The progress callback, hearing the states of every search so far.
    std::function<bool(long)> progress() const {
        if (!options_.progress) return {};
        const long before = mainStates_ + searchedStates_;
        return [this, before](long states) { return options_.progress(before + states); };
    }
    void refine(const GameState& origin, SoundStatus music, Search& first, int threads);

    const int level_;
    const LevelNumbers& file_;
    const SolveOptions& options_;
    const std::chrono::steady_clock::time_point started_;
    SolveResult result_;
    Route best_;
    long bestTouch_ = -1;
    long refinedFrames_ = 0;
    long mainStates_ = 0;                           // of the first search, when it stopped
    long searchedStates_ = 0, searchedFrames_ = 0;  // of the refinement's own searches
    std::shared_ptr<const ReachMap> reach_;
    bool stop_ = false;      // the found callback asked for no more
    bool cancelled_ = false;  // the progress callback did
};

SolveResult Solving::run() {
    SimOptions simOptions;
    simOptions.levels = file_;
    simOptions.startLevel = level_;
    const Simulation start(simOptions);
    // Nothing pauses the game in a search, so the music plays on as it was started.
    const SoundStatus music = start.music();
    const GameState& origin = start.game.state;

    // The reach analysis: a few steps first, which prove the plain impossible cases where
    // the room is small; the rest only if the search finds no way soon (or for the
    // refinement's searches).
    ReachAnalysis analysis(origin);
    bool analysed = analysis.advance(kStepsBeforeSearch);
    result_.reachSteps = analysis.proof().steps;
    if (analysed && proven(analysis)) return finish();

    const int threads = threadsFor(options_.threads);
    result_.threads = threads;
    Search search(origin, music, options_.macroFrames, threads, reach_.get());
    Search::Stop first = search.untilGoal(options_.weight, std::min(options_.maxStates, kStatesBeforeProof),
                                          options_.progressEvery, options_.progress);
    if (!search.found() && first == Search::Stop::Bound && search.states() < options_.maxStates) {
        // No way soon: the analysis to its end (a proof, or the states that can never
        // finish), and the search on, less greedy (a room whose estimate leads it astray
        // is searched more widely).
        if (!analysed) {
            analysed = analysis.advance(-1);
            figures(search);
            if (proven(analysis)) return finish();
            search.useReach(reach_.get());
        }
        first = search.untilGoal(kPatientWeight, options_.maxStates, options_.progressEvery, options_.progress);
    }
    figures(search);
    if (first == Search::Stop::Cancelled) {
        result_.outcome = Outcome::Cancelled;
        return finish();
    }
    if (!search.found()) {
        result_.outcome = Outcome::NoRouteFound;
        return finish();
    }
    const Route found = search.bestRoute();
    Script script;
    if (!confirm(found, search.bestFrames(), script)) {
        result_.reason = "internal error: the script found does not finish the level on replay";
        result_.outcome = Outcome::NoRouteFound;
        return finish();
    }
    result_.script = script;
    result_.firstFrames = search.bestFrames() + kFadeFrames;
    result_.firstStates = search.states();
    result_.firstSeconds = elapsed();
    if (!take(found, search.bestFrames()) || !options_.refine) return finish();
    if (!analysed) {
        analysis.advance(-1);
        proven(analysis);  // (a level just finished is never proven impossible)
    }

    refine(origin, music, search, threads);
    figures(search);
    if (cancelled_) result_.outcome = Outcome::Cancelled;
    return finish();
}

// The refinement. Each way found is polished by the local search, and the shortest kept:
//   - the first way through;
//   - the first search, on for a shorter line at a lower weight;
//   - fresh searches at other step lengths and weights, leaving aside what cannot beat
//     the best;
//   - from every so many frames along the best route, a short search for a quicker way
//     on from there, finer;
//   - the kicks of the local search, from the best.
void Solving::refine(const GameState& origin, SoundStatus music, Search& first, int threads) {
    Refiner refiner(origin, music);
    polish(refiner, best_, false);
    if (stop_) return;
    const long searched = first.bestFrames();
    cancelled_ = first.shorter(options_.refineWeight, options_.refineStates, options_.maxStates, options_.progressEvery,
                               options_.progress) == Search::Stop::Cancelled;
    if (cancelled_) return;
    if (first.bestFrames() < searched) polish(refiner, first.bestRoute(), false);
    mainStates_ = first.states();
    for (const Fresh& f : kFresh) {
        if (stop_ || cancelled_) return;
        Search other(origin, music, f.macroFrames, threads, reach_.get());
        other.beat(bestTouch_, kBeatShare);
        cancelled_ = other.untilGoal(f.weight, static_cast<long>(f.share * static_cast<float>(options_.refineStates)),
                                     options_.progressEvery, progress()) == Search::Stop::Cancelled;
        follow(refiner, other);
    }
    for (long at = bestTouch_ / kWindowFrames * kWindowFrames; at > 0 && !stop_ && !cancelled_; at -= kWindowFrames) {
        if (at >= bestTouch_) continue;
        // The best route's first `at` frames, and a search from where they leave Vodiv.
        Route prefix;
        long frames = 0;
        for (const Step& step : best_) {
            const int take = static_cast<int>(std::min<long>(step.frames, at - frames));
            if (take <= 0) break;
            prefix.push_back({step.keys, take});
            frames += take;
        }
        Search on(refiner.stateAfter(prefix), music, kWindowMacro, threads, reach_.get());
        on.beat(bestTouch_ - at, kBeatShare);
        cancelled_ = on.untilGoal(kWindowWeight, options_.refineStates / 2, options_.progressEvery, progress()) ==
                     Search::Stop::Cancelled;
        searchedStates_ += on.states();
        searchedFrames_ += on.simulatedFrames();
        if (!on.found() || on.bestFrames() >= bestTouch_ - at) continue;
        Route line = prefix;
        for (const Step& step : on.bestRoute()) line.push_back(step);
        polish(refiner, line, false);
    }
    if (!stop_ && !cancelled_) polish(refiner, best_, true);
}

}  // namespace

SolveResult solveLevel(int level, const LevelNumbers& file, const SolveOptions& options) {
    return Solving(level, file, options).run();
}

std::string verdict(const SolveResult& r) {
    char text[160];
    switch (r.outcome) {
    case Outcome::Finished:
        std::snprintf(text, sizeof text, "Can be finished in %ld frames (%.2f s)", r.frames,
                      static_cast<double>(r.frames) / kFrameRate);
        return text;
    case Outcome::CannotBeFinished: return "Cannot be finished: " + r.reason;
    case Outcome::NoRouteFound: return "No route found: searched " + std::to_string(r.states) + " states";
    case Outcome::Cancelled: return "Search cancelled after " + std::to_string(r.states) + " states";
    }
    return {};
}

std::string searchFigures(const SolveResult& r) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "%ld states, %ld expanded, %ld frames simulated, %d thread%s, %.3f s; "
                  "first way through %ld frames at %ld states in %.3f s; grain %d; reach %ld sets, %ld steps, by %.3f s; "
                  "local search %ld changes tried, %ld kept",
                  r.states, r.expanded, r.simulatedFrames, r.threads, r.threads == 1 ? "" : "s", r.seconds,
                  r.firstFrames, r.firstStates, r.firstSeconds, r.grain, r.reachSets, r.reachSteps, r.reachSeconds, r.changesTried, r.changesKept);
    return text;
}

}  // namespace quill::levels
