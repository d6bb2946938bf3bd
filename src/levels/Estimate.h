// Estimate.h — how many frames a state still needs to finish its level, estimated, for
// ordering the search (never a proof: where the model sees no way on it says a large
// figure, and the search still follows such a state once nothing better is left).
#pragma once

#include <memory>

#include "game/GameState.h"
#include "levels/Reach.h"
#include "levels/SearchState.h"

namespace quill::levels {

class Estimator {
public:
    // For the level begun at `origin`, whose layouts the search keeps in `layouts`; with
    // the reach analysis's frames at least, when it has them (else null).
    Estimator(const GameState& origin, const Layouts& layouts, const ReachMap* reach);
    ~Estimator();
    Estimator(const Estimator&) = delete;
    Estimator& operator=(const Estimator&) = delete;

    // Frames still needed from `s`: into the item's reach, the rest of its use, on to the
    // goal marker, and the fade; never fewer than the reach analysis allows, and infinite
    // where it proves that no line from `s` touches the marker. Called by the search as it
    // keeps each state (on one thread: the maps it makes are kept for the states after).
    float estimate(const SearchState& s);

    // The reach analysis's map, given later.
    void useReach(const ReachMap* reach);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quill::levels
