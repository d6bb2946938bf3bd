// Refine.h — the refinement's local search over a route, frame by frame: a hold made
// shorter or longer, a press moved earlier or later, a step dropped, a key of a step
// changed; each change kept only where the line touches the goal marker sooner (and the
// caller, replaying it in the whole game, confirms it). It reaches what the search's
// macro-steps cannot: presses on any frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/Game.h"
#include "levels/Route.h"

namespace quill::levels {

class Refiner {
public:
    // For the level whose first state is `origin`, its frames played with the music's
    // status `music`.
    Refiner(const GameState& origin, SoundStatus music);

    // The frames a route plays from the level's start until the goal marker is touched
    // (levelComplete set), or -1 when it is not touched within `limit` frames.
    long touchFrame(const Route& route, long limit);

    // Called with each shorter route found (cut at its touch) and its touch frame; true
    // keeps it (the caller has confirmed it), false passes it by.
    using Better = std::function<bool(const Route& route, long touch)>;

    // Tries changes to `route` (which touches the goal) until a whole round of them finds
    // nothing shorter or `changes` changes have been tried; returns the shortest route.
    Route shorten(const Route& route, long changes, const Better& better);
    // Then, from the shortest route, kicks: a few changes at random places (one fixed
    // sequence of them), whatever they cost, and the descent again from there; kept where
    // it ends shorter. Until `changes` changes have been tried; returns the shortest route.
    Route shake(const Route& route, long changes, const Better& better);

    // The state a route leaves the level in, played from its start.
    GameState stateAfter(const Route& route);

    long tried() const { return tried_; }          // changes tried
    long kept() const { return kept_; }            // changes kept
    long simulatedFrames() const { return simulated_; }

private:
    // Plays `route` from the level's start: with a `limit` (>= 0), until the goal marker is
    // touched (its frame) or `limit` frames (-1); with none, to its end (-1).
    long play(const Route& route, long limit);
    // Plays the frames' keys from frame `from` on (its state cached from the route kept),
    // holding the last keys past the end, up to frame `limit`; the touch frame or -1.
    long playFrom(const std::vector<std::uint8_t>& keys, std::size_t from, long limit);
    // Plays the route kept from the start, caching the state at each frame's start.
    void cache(const std::vector<std::uint8_t>& keys);
    // The route's frames cut at its touch, cached; false when it does not touch.
    bool start(const Route& route, std::vector<std::uint8_t>& keys, long& touch, float& depth);
    // Changes the route's frames `keys` (touching on frame `best`, `depth` from the marker)
    // until a round of changes finds nothing better; each shorter one is passed to
    // `better` when `answers`. True when it came out shorter.
    bool descend(std::vector<std::uint8_t>& keys, long& best, float& depth, long candidates, const Better& better,
                 bool answers);
    // How near Vodiv's centre is to the marker's in the state played to.
    float touchDepth() const;

    Game game_;
    const GameState origin_;
    const SoundStatus music_;
    std::vector<GameState> starts_;  // the state at each frame's start of the route kept
    long tried_ = 0, kept_ = 0, simulated_ = 0;
};

// A route as its plain form: no empty steps, no two steps in a row with the same keys.
Route tidy(Route route);

}  // namespace quill::levels
