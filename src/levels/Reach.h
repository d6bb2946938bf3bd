// Reach.h — the reach analysis: before any search, it proves the plain impossible cases,
// so that the solver can say "Cannot be finished" rather than searching to its bound:
// an item of a type that does nothing, no place Vodiv can reach within reach of the
// item, or no place he can reach after using it within reach of the goal marker as it
// falls and rests.
//
// It follows Vodiv frame by frame, as the rules move him, over sets of his states: his
// vertical motion exactly (his height as a range of floats, carried through the game's
// own float sums, with his vertical speed and jump flags as they are), his horizontal
// place as ranges that grow by at most his top speed a frame, stopped by the tiles and
// the room's edges exactly where the game's collision query stops him. So every place
// he can truly be in is in a set it reaches (it forgets nothing: his horizontal speed
// is taken as anything up to the top speed, every jump as possible whenever the rules
// allow one), and a place it never reaches is one he never reaches; yet a flight is
// bounded as a real one is, by how long he stays in the air, so a pocket beyond the
// longest jump is proven out of reach.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/GameState.h"

namespace quill::levels {

struct SearchState;

// What the analysis knows of a level that may be finished: for a state of the game, the
// fewest frames any line of play from it can take to touch the goal marker (the sets it
// followed, stepped backwards from those within the marker's reach).
class ReachMap {
public:
    struct Impl;
    explicit ReachMap(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

    static constexpr std::int32_t kUnknown = -1;           // no set holds the state
    static constexpr std::int32_t kNever = 1 << 30;        // no line from it touches the marker
    // Called by the search's estimate for each state it keeps.
    std::int32_t framesAtLeast(const SearchState& s) const;
    // The tiles where Vodiv's centre can be when he uses the item (within reach of it),
    // and when he touches the goal marker, as far as the analysis follows him: the places
    // the estimate may aim for.
    const std::bitset<kTileCount>& itemTiles() const;
    const std::bitset<kTileCount>& goalTiles() const;

private:
    std::shared_ptr<Impl> impl_;
};

struct ReachProof {
    std::string reason;        // why the level cannot be finished; empty when nothing is proven
    long sets = 0;             // sets of Vodiv's states the analysis followed
    long steps = 0;            // frames it stepped them through
    std::shared_ptr<const ReachMap> map;  // when the level may be finished
};

// The analysis of the level whose first state (as the search starts it) is `start`,
// step by step: the solver takes a few steps of it before searching (where the room is
// small they are all it needs), and the rest only if the search finds no way soon.
class ReachAnalysis {
public:
    explicit ReachAnalysis(const GameState& start);
    ~ReachAnalysis();
    ReachAnalysis(const ReachAnalysis&) = delete;
    ReachAnalysis& operator=(const ReachAnalysis&) = delete;

    // Follows the sets for up to `steps` more steps (-1: to the end); true once the
    // analysis is over and proof() holds its answer.
    bool advance(long steps);
    const ReachProof& proof() const { return proof_; }

private:
    struct Work;
    std::unique_ptr<Work> work_;
    ReachProof proof_;
};

// The whole analysis at once.
ReachProof proveUnfinishable(const GameState& start);

// The centres a prop or the goal marker passes through from now until it rests (its own
// motion step), or nothing when it has not come to rest within the bound.
std::vector<std::pair<float, float>> pathToRest(Prop body, const TileMap& map);
std::vector<std::pair<float, float>> pathToRest(GoalMarker body, const TileMap& map);

}  // namespace quill::levels
