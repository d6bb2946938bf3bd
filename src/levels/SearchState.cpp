// SearchState.cpp — the search's state of the game, its neighbourhoods, and the tables the
// search keeps its states in.
#include "levels/SearchState.h"

#include <cmath>
#include <type_traits>
#include <limits>

#include "game/Rules.h"

namespace quill::levels {

namespace {

// Each field of a search state beside the game's field it holds, handed to copy(mine,
// the game's) in turn: the one list both ways of copying read.
template <typename Search, typename Game, typename Copy>
void eachField(Search& s, Game& g, const Copy& copy) {
    // A field added to SearchState needs a line here too, or of() leaves it at its default and
    // into() never writes it back. The layout has no line, since it stands for the whole tile map.
    copy(s.x, g.player.x);
    copy(s.y, g.player.y);
    copy(s.vx, g.player.vx);
    copy(s.vy, g.player.vy);
    copy(s.jumping, g.player.jumping);
    copy(s.liftDone, g.player.liftDone);
    copy(s.jumpFrames, g.player.jumpFrames);
    copy(s.itemX, g.actionItem.x);
    copy(s.itemY, g.actionItem.y);
    copy(s.itemVx, g.actionItem.vx);
    copy(s.itemVy, g.actionItem.vy);
    copy(s.itemAngle, g.actionItem.sprite.angle);
    copy(s.goalX, g.goalMarker.x);
    copy(s.goalY, g.goalMarker.y);
    copy(s.goalVx, g.goalMarker.vx);
    copy(s.goalVy, g.goalMarker.vy);
    copy(s.itemUsed, g.goalMarker.itemUsed);
    copy(s.levelComplete, g.levelComplete);
    copy(s.fadeAlpha, g.fadeAlpha);
}

}  // namespace

SearchState SearchState::of(const GameState& g, std::uint32_t layout) {
    SearchState s;
    eachField(s, g, [](auto& mine, const auto& game) { mine = static_cast<std::decay_t<decltype(mine)>>(game); });
    s.layout = static_cast<std::uint16_t>(layout);
    return s;
}

// Fields outside the list keep what `g` already held, so `g` must come from the same level.
void SearchState::into(GameState& g) const {
    eachField(*this, g, [](const auto& mine, auto& game) { game = static_cast<std::decay_t<decltype(game)>>(mine); });
}

std::uint64_t mixHash(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

// Equal bytes give equal hashes, matching operator==; 0.0 and -0.0 therefore count as different.
// The last shift folds high bits into the low ones, from which HashIndex picks its slot.
std::uint64_t SearchState::hash() const {
    std::uint32_t words[sizeof(SearchState) / 4];
    std::memcpy(words, this, sizeof words);
    std::uint64_t h = 0x12345678u;
    for (std::uint32_t w : words) h = mixHash(h, w);
    return h ^ (h >> 29);
}

namespace {

// Rounds to the nearest multiple: with size 3, 7.5 up to just under 10.5 is bin 3. Infinities and
// NaN share one bin, since lround has no defined result for them.
std::int64_t bin(float v, float size) {
    if (!std::isfinite(v)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::lround(static_cast<double>(v) / size));
}

}  // namespace

std::uint64_t neighbourhood(const SearchState& s, int grain) {
    if (grain >= kExactGrain) return s.hash();
    // Grain 0: Vodiv's place to 3 px, his speeds to 1/4 and 1 px a frame.
    const float scale = 1.0f / static_cast<float>(1 << grain);
    // The grain seeds the hash, so one state gets unrelated keys at different grains. Speeds of
    // the item and its x are left out, as is the fade: states differing only there merge below the
    // exact grain.
    std::uint64_t h = static_cast<std::uint64_t>(grain);
    h = mixHash(h, static_cast<std::uint64_t>(bin(s.x, 3 * scale)));
    h = mixHash(h, static_cast<std::uint64_t>(bin(s.y, 3 * scale)));
    h = mixHash(h, static_cast<std::uint64_t>(bin(s.vx, 0.25f * scale)));
    h = mixHash(h, static_cast<std::uint64_t>(bin(s.vy, 1.0f * scale)));
    // Packs the flags into bits 0 and 1 and the capped count above them, so both flags must be 0
    // or 1. Jumping, lift not done, 9 frames gives 1 + 0 + 7 * 4 = 29.
    h = mixHash(h, static_cast<std::uint64_t>(s.jumping | s.liftDone << 1 | (s.jumpFrames < 7 ? s.jumpFrames : 7) << 2));
    h = mixHash(h, s.itemUsed);
    h = mixHash(h, static_cast<std::uint64_t>(bin(s.itemAngle, kTurnStep)));
    h = mixHash(h, static_cast<std::uint64_t>(bin(s.itemY, 4 * scale)));
    h = mixHash(h, s.layout);
    if (s.itemUsed) {
        // Where the revealed marker rests; while it falls, only that it falls (else every
        // moment of its fall would multiply Vodiv's states).
        const bool resting = s.goalVy == 0;
        h = mixHash(h, static_cast<std::uint64_t>(resting ? bin(s.goalX, 4 * scale) : -1));
        h = mixHash(h, static_cast<std::uint64_t>(resting ? bin(s.goalY, 4 * scale) : -1));
    }
    h = mixHash(h, s.levelComplete);
    return h;
}

// The hash alone is the key: two things with equal hashes share a slot. The reference holds only
// until the next call, which may grow the table even for a known hash.
std::int32_t& HashIndex::find(std::uint64_t hash, std::int32_t absent, bool& fresh) {
    // At most half the slots are used, so every probe meets an empty one and ends. With 4096
    // slots, the call made at 2048 entries doubles them.
    if ((count_ + 1) * 2 > slots_.size()) grow(slots_.size() * 2);
    // The mask stands in for a modulo, which needs a power-of-two size.
    std::size_t i = static_cast<std::size_t>(hash) & (slots_.size() - 1);
    while (slots_[i].used) {
        if (slots_[i].hash == hash) {
            fresh = false;
            return slots_[i].value;
        }
        i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i] = Slot{hash, absent, true};
    ++count_;
    fresh = true;
    return slots_[i].value;
}

std::int32_t HashIndex::lookup(std::uint64_t hash) const {
    std::size_t i = static_cast<std::size_t>(hash) & (slots_.size() - 1);
    while (slots_[i].used) {
        if (slots_[i].hash == hash) return slots_[i].value;
        i = (i + 1) & (slots_.size() - 1);
    }
    return -1;
}

// Keeps the table's size for refilling; stale hashes and values are ignored once `used` is off.
void HashIndex::clear() {
    for (Slot& s : slots_) s.used = false;
    count_ = 0;
}

// A slot depends on the table's size, so each entry is inserted anew. Doubling leaves the table at
// most a quarter full, so find does not grow it again from here.
void HashIndex::grow(std::size_t size) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    count_ = 0;
    for (const Slot& s : old)
        if (s.used) {
            bool fresh = false;
            find(s.hash, s.value, fresh);
        }
}

namespace {

// Covers the tiles only; maps differing just in row or types hash alike and are told apart by
// sameTiles.
std::uint64_t tilesHash(const TileMap& map) {
    std::uint64_t h = std::uint64_t{0xcbf29ce484222325};
    for (const Tile& t : map.tiles) h = (h ^ static_cast<std::uint64_t>(t.solid | t.code << 1)) * std::uint64_t{0x100000001b3};
    return h;
}

bool sameTiles(const TileMap& a, const TileMap& b) {
    for (int i = 0; i < kTileCount; ++i) {
        const Tile& p = a.tiles[static_cast<std::size_t>(i)];
        const Tile& q = b.tiles[static_cast<std::size_t>(i)];
        if (p.solid != q.solid || p.code != q.code) return false;
    }
    return a.tileRow == b.tileRow && a.strangerType == b.strangerType && a.itemType == b.itemType;
}

}  // namespace

// Numbers are indices and nothing is removed, so they stay valid. Adding a map may move the
// others, so a reference from operator[] must not be kept across this call.
std::uint32_t Layouts::idOf(const TileMap& map) {
    const std::uint64_t h = tilesHash(map);
    for (std::size_t i = 0; i < maps_.size(); ++i)
        if (hashes_[i] == h && sameTiles(maps_[i], map)) return static_cast<std::uint32_t>(i);
    maps_.push_back(map);
    hashes_.push_back(h);
    return static_cast<std::uint32_t>(maps_.size() - 1);
}

}  // namespace quill::levels
