// SearchState.h — what a state of the game is to the solver's search, and where the
// search keeps its states.
//
// The outcome of a level hangs on few fields: Vodiv's body and jump, the action item's
// place, speed and turn, the goal marker's place, speed and whether it is revealed, the
// room's tiles and the fade. The cat, the stranger, the flying pieces, the captions, the
// sounds, the animation and the camera only show: nothing of theirs feeds back into these
// (Game::stepWithoutBystanders leaves them behind). So a SearchState is those fields alone,
// 60 bytes, with the tiles as the number of a layout kept once (a room has one, or two
// once the valve opens its tile), and the search keeps its states in fixed-size chunks:
// no allocation state by state.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/GameState.h"

namespace quill::levels {

struct SearchState {
    float x = 0, y = 0, vx = 0, vy = 0;           // Vodiv
    float itemX = 0, itemY = 0, itemVx = 0, itemVy = 0, itemAngle = 0;
    float goalX = 0, goalY = 0, goalVx = 0, goalVy = 0;
    std::uint8_t jumping = 0, liftDone = 0, jumpFrames = 0, itemUsed = 0;
    std::uint8_t levelComplete = 0, fadeAlpha = 0;
    std::uint16_t layout = 0;

    // The fields of `g`, its tiles as layout `layout`.
    static SearchState of(const GameState& g, std::uint32_t layout);
    // Writes the fields into `g` (the tiles are the caller's: the layout's).
    void into(GameState& g) const;

    bool operator==(const SearchState& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    std::uint64_t hash() const;
};
static_assert(sizeof(SearchState) == 60, "no padding: states are compared and hashed byte by byte");

// The neighbourhood of a state at a grain: states that differ only in small details
// (Vodiv's place and speeds rounded to the grain, the item's turn, where the marker
// rests) share it. Grain 0 is the coarsest; each finer grain halves the roundings; at
// kExactGrain a neighbourhood is one state.
constexpr int kCoarsestGrain = 0;
constexpr int kExactGrain = 3;
std::uint64_t neighbourhood(const SearchState& s, int grain);

std::uint64_t mixHash(std::uint64_t h, std::uint64_t v);

// An open-addressing table from 64-bit hashes to a 32-bit value, growing as it fills.
class HashIndex {
public:
    HashIndex() { grow(1 << 12); }
    // The value slot for `hash` (inserting `absent` when new); `fresh` tells which.
    std::int32_t& find(std::uint64_t hash, std::int32_t absent, bool& fresh);
    // The value for `hash`, or -1 when it has none.
    std::int32_t lookup(std::uint64_t hash) const;
    void clear();

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::int32_t value = 0;
        bool used = false;
    };
    void grow(std::size_t size);
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Values of type T by index, in chunks of fixed size: appending never moves what is kept.
template <typename T>
class Chunked {
public:
    static constexpr std::size_t kChunk = 4096;
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    const T& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
    T& push(const T& value) {
        if (size_ % kChunk == 0 && size_ / kChunk == chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
        T& slot = (*this)[size_++];
        slot = value;
        return slot;
    }
    void clear() { size_ = 0; }  // the chunks stay, to be filled again

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

// The room's layouts of tiles met by the search, each kept once and known by a hash of
// its tiles (a full comparison confirms a match).
class Layouts {
public:
    // The number of `map`'s layout, added when new.
    std::uint32_t idOf(const TileMap& map);
    const TileMap& operator[](std::uint32_t id) const { return maps_[id]; }
    std::size_t size() const { return maps_.size(); }

private:
    std::vector<TileMap> maps_;
    std::vector<std::uint64_t> hashes_;
};

}  // namespace quill::levels
