// Search.h — the best-first search over held-key macro-steps of the game's own frames.
//
// A macro-step holds a choice of keys (Left or Right or neither, X or not, Space or not)
// for a few frames; Space is tried only where it would start a jump, from the very frame
// it would (the line with it parts from the line without there). The search is best-first
// on frames spent plus the Estimator's frames still needed, weighted. States are merged by
// neighbourhood at a grain: a state whose neighbourhood was already entered in as few
// frames is not kept, so the states kept are the neighbourhoods' first and best lines.
// Where every neighbourhood at a grain has been searched without a way through, the
// search begins again at a finer grain, down to single states, within the same bound.
// Its bound counts states, never seconds; successors are simulated by one Game per thread
// in batches and merged in a fixed order, so the answer is the same with any number of
// threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "levels/Route.h"
#include "levels/SearchState.h"

namespace quill::levels {

class Crew;
class Estimator;
class ReachMap;

class Search {
public:
    // Searches the level whose first state is `origin`, its frames run with the music's
    // status `music`, holding each choice of keys for `macroFrames` frames, with
    // `threads` threads simulating; `reach` (or null) is the reach analysis's map, by
    // which states that cannot finish the level are not kept.
    Search(const GameState& origin, SoundStatus music, int macroFrames, int threads, const ReachMap* reach);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    enum class Stop {
        Goal,       // the best line's state touched the goal marker
        Bound,      // the states kept reached the bound
        Exhausted,  // nothing is left to search, at the finest grain
        Cancelled,  // the progress callback asked to stop
    };

    // Searches until a line that touches the goal marker is taken (weight `weight` on the
    // estimate), or `bound` states have been kept in all; `progress` hears the states kept
    // every `progressEvery` states and may cancel.
    Stop untilGoal(float weight, long bound, long progressEvery, const std::function<bool(long)>& progress);
    // After a goal: searches on (weight `weight`) for a shorter line, lines as long as the
    // best left aside, until `more` states have been kept, nothing is left, or `bound`.
    Stop shorter(float weight, long more, long bound, long progressEvery, const std::function<bool(long)>& progress);

    // The reach analysis's map, once it has one: the states kept from then on are held
    // against it.
    void useReach(const ReachMap* reach);

    // A line known elsewhere (the local search's) that touches the goal on frame `touch`:
    // states whose frames spent and estimated still to go pass it are not followed.
    void beat(long touch, float share = 1) { incumbent_ = touch; share_ = share; }

    bool found() const { return best_ >= 0; }
    // The best line found, from the level's start to its touch of the goal marker.
    Route bestRoute() const;
    long bestFrames() const;  // frames of bestRoute()

    long states() const { return statesKept_; }
    long expanded() const { return expanded_; }
    long simulatedFrames() const { return simulated_; }
    int grain() const { return grain_; }
    int threads() const { return threads_; }

private:
    struct Node;
    struct Successor;
    struct Task;
    struct OpenEntry {
        float f;
        std::int32_t g;
        std::int32_t id;
        bool operator<(const OpenEntry& o) const {
            if (f != o.f) return f > o.f;  // smallest f first
            if (g != o.g) return g < o.g;  // then the deepest
            return id > o.id;              // then the oldest
        }
    };

    void begin(int grain);
    void expand(Game& game, std::uint32_t& gameLayout, Task& task) const;
    void merge(const Successor& s, std::int32_t parent);
    bool pop(OpenEntry& top);
    void reweigh(float weight);
    // One round: a batch taken, expanded and merged. False when nothing was left.
    bool round(long limitStates, bool stopAtGoal, bool& tookGoal);
    Stop loop(long bound, long progressEvery, const std::function<bool(long)>& progress, bool stopAtGoal, long until);

    const GameState origin_;
    const SoundStatus music_;
    const int macro_;
    const int threads_;
    std::unique_ptr<Crew> crew_;
    std::vector<Game> games_;
    std::vector<std::uint32_t> gameLayouts_;
    Layouts layouts_;
    std::unique_ptr<Estimator> estimator_;

    int grain_ = kCoarsestGrain;
    float weight_ = 1;
    std::unique_ptr<Chunked<Node>> nodes_;  // (Node is this file's own: kept behind a pointer)
    HashIndex hoods_;  // neighbourhood -> the node holding it (its best line)
    HashIndex openedLayouts_;  // layout and the tile the valve opens -> the layout after
    std::vector<OpenEntry> open_;
    std::vector<Task> tasks_;
    std::vector<std::int32_t> batch_;
    std::int32_t best_ = -1;  // the shortest line to the goal kept
    long incumbent_ = -1;
    float share_ = 1;

    long statesKept_ = 0;  // over every grain
    long expanded_ = 0;
    long simulated_ = 0;
    long nextProgress_ = 0;
};

}  // namespace quill::levels
