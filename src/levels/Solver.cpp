// Solver.cpp — the reach analysis, the estimate, and the best-first search over held-key
// macro-steps of the real Game.
//
// The search keeps each state as its GameState without the room's tiles (a level has one
// or two layouts of tiles: before and after the turning item opens its tile; each is kept
// once), in a pool of fixed-size chunks. Successors are simulated by one Game per thread,
// a batch of states at a time, and merged in a fixed order on the calling thread, so the
// answer is the same with any number of threads. The final script is then replayed in a
// fresh Simulation, independently of the search.
#include "levels/Solver.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <memory>
#include <queue>
#include <sstream>
#include <vector>

#if QUILL_SOLVER_THREADS
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "game/Game.h"
#include "game/Keys.h"
#include "platform/scripted/Simulation.h"

namespace quill::levels {
namespace {

// A float as a whole number for a message, held within +-10^9 (a level file may place an
// actor billions of pixels away; converting that to int directly is undefined
// behaviour). Found by running the sanitized solver on fuzzed level files.
int wholeNumber(double v) {
    constexpr double kLimit = 1e9;
    return static_cast<int>(v > kLimit ? kLimit : v > -kLimit ? v : -kLimit);
}

// Held keys of one macro-step, as bits.
constexpr unsigned kLeft = 1, kRight = 2, kSpace = 4, kAction = 8;
constexpr int kKeyOf[] = {key::Left, key::Right, key::Space, key::X};

constexpr long kFinishLimit = 1000;  // frames allowed from the goal touch to the next level
constexpr float kInfinite = std::numeric_limits<float>::infinity();

using Layout = std::bitset<kTileCount>;  // which tiles are solid

Layout solidTiles(const TileMap& map) {
    Layout solid;
    for (int i = 0; i < kTileCount; ++i) solid[static_cast<std::size_t>(i)] = map.tiles[static_cast<std::size_t>(i)].solid;
    return solid;
}

bool sameTiles(const TileMap& a, const TileMap& b) {
    for (int i = 0; i < kTileCount; ++i) {
        const Tile& p = a.tiles[static_cast<std::size_t>(i)];
        const Tile& q = b.tiles[static_cast<std::size_t>(i)];
        if (p.solid != q.solid || p.code != q.code) return false;
    }
    return a.tileRow == b.tileRow && a.strangerType == b.strangerType && a.itemType == b.itemType;
}

// --- the reach model -----------------------------------------------------------------
//
// Where Vodiv's centre can be, tile by tile. A position whose body box touches no solid
// tile has its centre in an open tile (the box holds its centre), and every move of a
// frame is a horizontal step of at most kTopSpeed and then a vertical one of at most
// kFallLimit or the jump's speed, each kept only where the box touches nothing: so the
// tiles his centre passes through form a path of open tiles, each beside the one before.
//
// Going up is the one limited way. Vodiv's vy is below zero only while `jumping` is set
// (only a jump sets it, and the move that clears it sets vy to 0), and a jump starts only
// with `jumping` clear: so every jump starts with vy >= 0, and rises at most as far as a
// jump from standing, which is measured with the Player's own code (jumpRise). A jump
// starts from where he last landed or from below it (while `jumping` is clear he only
// falls or stands), or from where the level put him. So the model's state is a tile and
// the highest row his centre may reach before he lands again; landing in a tile (one with
// a solid tile under some part of his body, or on the room's floor) renews it.
//
// The model errs on the generous side everywhere (any open tile beside a solid one below
// counts as a landing, a tile the turning item may open counts as open from the start, a
// landing gives the full jump), so a tile it never reaches is one Vodiv never reaches.

// How far a jump from standing lifts Vodiv, measured with the Player's own code in an
// open room with a floor: the most any jump lifts him.
float jumpRise() {
    TileMap room;
    for (int c = 0; c < kGridColumns; ++c) room.at(c, kGridRows - 1).solid = true;
    Player p;
    p.x = kLevelWidth / 2;
    p.y = kLevelHeight - 3 * kTileSize;
    for (int i = 0; i < 200; ++i) p.update(room);  // down onto the floor, at rest
    const float standing = p.y;
    float highest = p.y;
    p.applyKeys(HeldKeys{false, false, true});
    for (int i = 0; i < 400; ++i) {
        p.update(room);
        highest = std::min(highest, p.y);
    }
    return standing - highest;
}

// What the model allows beyond the measured rise: float rounding in the game's sums is far
// below a pixel.
constexpr float kRiseMargin = 1.0f;

int tileColumn(float centreX) { return static_cast<int>(std::floor(centreX / kTileSize)); }
int tileRowOf(float centreY) { return static_cast<int>(std::floor(centreY / kTileSize)); }

// Vodiv's body box, from his (x, y), measured with the room's own collision query
// against one solid tile.
struct BodyBox {
    float left = 0, right = 0, top = 0, bottom = 0;
};

BodyBox measureBody() {
    TileMap m;
    constexpr int c = 10, r = 6;
    m.at(c, r).solid = true;
    const float x0 = c * kTileSize, y0 = r * kTileSize;  // the tile's top-left corner
    const float midX = x0 - kCentreOffset + kTileSize / 2, midY = y0 - kCentreOffset + kTileSize / 2;
    BodyBox b;
    for (float x = x0 + 2 * kTileSize; x > x0 - 2 * kTileSize; x -= 1)
        if (m.touchesSolidTile(x, midY)) { b.left = x0 + kTileSize - x; break; }
    for (float x = x0 - 2 * kTileSize; x < x0 + 2 * kTileSize; x += 1)
        if (m.touchesSolidTile(x, midY)) { b.right = x0 - x; break; }
    for (float y = y0 + 2 * kTileSize; y > y0 - 2 * kTileSize; y -= 1)
        if (m.touchesSolidTile(midX, y)) { b.top = y0 + kTileSize - y; break; }
    for (float y = y0 - 2 * kTileSize; y < y0 + 2 * kTileSize; y += 1)
        if (m.touchesSolidTile(midX, y)) { b.bottom = y0 - y; break; }
    return b;
}

// Where in tile (c, r) Vodiv's centre can be without his body touching the solid tiles
// beside, above and below it or leaving the room: the tile, narrowed on those sides.
struct CentreRect {
    float left, top, right, bottom;
};

CentreRect centreRect(int c, int r, const Layout& solid, const BodyBox& body) {
    const auto solidAt = [&](int cc, int rr) {
        return cc < 0 || cc >= kGridColumns || rr < 0 || rr >= kGridRows ||
               solid[static_cast<std::size_t>(TileMap::index(cc, rr))];
    };
    CentreRect rect{static_cast<float>(c * kTileSize), static_cast<float>(r * kTileSize),
                    static_cast<float>((c + 1) * kTileSize), static_cast<float>((r + 1) * kTileSize)};
    if (solidAt(c - 1, r)) rect.left += kCentreOffset - body.left;
    if (solidAt(c + 1, r)) rect.right -= body.right - kCentreOffset;
    if (solidAt(c, r - 1)) rect.top += kCentreOffset - body.top;
    if (solidAt(c, r + 1)) rect.bottom -= body.bottom - kCentreOffset;
    return rect;
}

// The smallest distance from (px, py) to a centre rectangle.
float distanceToRect(const CentreRect& rect, double px, double py) {
    const double dx = std::max({rect.left - px, 0.0, px - rect.right});
    const double dy = std::max({rect.top - py, 0.0, py - rect.bottom});
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Which tiles are landings: a solid tile (in `floor`) lies under some part of the body
// there, or it is the room's bottom row. His body reaches over into the next column only
// where that column is open in his own row (a tile of `walls` there would touch it).
Layout landings(const Layout& floor, const Layout& walls) {
    const auto at = [](const Layout& set, int c, int r) {
        return c >= 0 && c < kGridColumns && r >= 0 && r < kGridRows && set[static_cast<std::size_t>(TileMap::index(c, r))];
    };
    Layout landing;
    for (int c = 0; c < kGridColumns; ++c)
        for (int r = 0; r < kGridRows; ++r) {
            bool on = r == kGridRows - 1 || at(floor, c, r + 1);  // the room's own floor, or a tile
            for (int dc : {-1, 1}) on = on || (at(floor, c + dc, r + 1) && !at(walls, c + dc, r));
            landing[static_cast<std::size_t>(TileMap::index(c, r))] = on;
        }
    return landing;
}

// The highest row a centre at height `centreY` may reach by a jump from there.
int topFrom(float centreY, float rise) {
    return std::clamp(tileRowOf(centreY - rise - kRiseMargin), 0, kGridRows - 1);
}

class ReachModel {
public:
    static constexpr int kTops = kGridRows;  // the highest row still reachable: 0 .. 11

    // `open`: tiles the centre may be in; `floor`: tiles that may hold him up.
    ReachModel(const Layout& open, const Layout& floor, float rise) : open_(open) {
        const Layout landing = landings(floor, ~open);
        for (int i = 0; i < kTileCount; ++i)
            landingTop_[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(
                landing[static_cast<std::size_t>(i)] ? topFrom(static_cast<float>((i % kGridRows + 1) * kTileSize), rise)
                                                     : kTops);
    }

    bool open(int c, int r) const {
        return c >= 0 && c < kGridColumns && r >= 0 && r < kGridRows && open_[static_cast<std::size_t>(TileMap::index(c, r))];
    }
    // The highest row after entering tile (c, r) with `top`: a landing there renews it.
    int enter(int c, int r, int top) const {
        return std::min(std::min(top, static_cast<int>(landingTop_[static_cast<std::size_t>(TileMap::index(c, r))])), r);
    }

    // Every tile the centre may reach from (c, r) with `top`.
    Layout flood(int c0, int r0, int top0) const {
        std::array<std::int8_t, kTileCount> best;
        best.fill(static_cast<std::int8_t>(kTops + 1));
        std::vector<std::pair<int, int>> work;
        const auto visit = [&](int c, int r, int top) {
            top = enter(c, r, top);
            auto& b = best[static_cast<std::size_t>(TileMap::index(c, r))];
            if (top < b) {
                b = static_cast<std::int8_t>(top);
                work.push_back({TileMap::index(c, r), top});
            }
        };
        visit(c0, r0, top0);
        while (!work.empty()) {
            const auto [i, top] = work.back();
            work.pop_back();
            if (top != best[static_cast<std::size_t>(i)]) continue;
            const int c = i / kGridRows, r = i % kGridRows;
            if (open(c - 1, r)) visit(c - 1, r, top);
            if (open(c + 1, r)) visit(c + 1, r, top);
            if (open(c, r + 1)) visit(c, r + 1, top);
            if (open(c, r - 1) && r - 1 >= top) visit(c, r - 1, top);
        }
        Layout reached;
        for (int i = 0; i < kTileCount; ++i) reached[static_cast<std::size_t>(i)] = best[static_cast<std::size_t>(i)] <= kTops;
        return reached;
    }

private:
    Layout open_;
    std::array<std::int8_t, kTileCount> landingTop_{};
};

// The places a prop passes through from now until it rests (its own motion step), or
// nothing when it has not come to rest within the bound.
template <typename Body>
std::vector<std::pair<float, float>> pathToRest(Body body, const TileMap& map) {
    constexpr int kRestUpdates = 2000;  // more than any fall across the room takes
    std::vector<std::pair<float, float>> centres{{body.x + kCentreOffset, body.y + kCentreOffset}};
    for (int i = 0; i < kRestUpdates; ++i) {
        const float x = body.x, y = body.y;
        body.update(map);
        centres.push_back({body.x + kCentreOffset, body.y + kCentreOffset});
        if (i > 2 && body.vy == 0 && body.vx == 0 && body.y == y && body.x == x) return centres;
    }
    return {};
}

// The tiles the turning item may open: the one under its centre at each place of its fall.
Layout tilesItemMayOpen(const GameState& start) {
    Layout may;
    if (start.actionItem.type != kValveItem) return may;
    Prop item = start.actionItem;
    constexpr int kRestUpdates = 2000;
    for (int i = 0; i <= kRestUpdates; ++i) {
        int column = 0, row = 0;
        if (tileUnderCentre(item.x, item.y, column, row)) may[static_cast<std::size_t>(TileMap::index(column, row))] = true;
        const float y = item.y;
        item.update(start.tileMap);
        if (i > 2 && item.vy == 0 && item.y == y) break;
    }
    return may;
}

TileMap withTileOpened(TileMap map, int index) {
    map.tiles[static_cast<std::size_t>(index)].solid = false;
    return map;
}

// The nearest Vodiv's centre may come to any of `points`, over the tiles in `reached`
// (each narrowed by the tiles in `solid` around it).
float nearestApproach(const Layout& reached, const Layout& solid, const BodyBox& body,
                      const std::vector<std::pair<float, float>>& points) {
    float best = kInfinite;
    for (int i = 0; i < kTileCount; ++i)
        if (reached[static_cast<std::size_t>(i)]) {
            const CentreRect rect = centreRect(i / kGridRows, i % kGridRows, solid, body);
            for (const auto& [px, py] : points) best = std::min(best, distanceToRect(rect, px, py));
        }
    return best;
}

// Why the level at `start` cannot be finished, when the reach model proves it; empty when
// it does not.
std::string provenUnfinishable(const GameState& start, float rise, const BodyBox& body) {
    const Prop& item = start.actionItem;
    if (item.type < 0 || item.type >= kWorkingItemTypes)
        return "the action item has type " + std::to_string(item.type) +
               ", which does nothing when used (only types 0, 1 and 2 act)";
    const Layout solid = solidTiles(start.tileMap);
    const Layout mayOpen = tilesItemMayOpen(start);
    const Layout surelySolid = solid & ~mayOpen;
    const ReachModel model(~surelySolid, solid, rise);
    const float cx = start.player.x + kCentreOffset, cy = start.player.y + kCentreOffset;
    const int c0 = std::clamp(tileColumn(cx), 0, kGridColumns - 1), r0 = std::clamp(tileRowOf(cy), 0, kGridRows - 1);
    const Layout reached = model.flood(c0, r0, topFrom(cy, rise));
    // Where he starts counts as it is, open or not.
    const auto nearest = [&](const std::vector<std::pair<float, float>>& points) {
        float best = nearestApproach(reached, surelySolid, body, points);
        for (const auto& [px, py] : points) best = std::min(best, static_cast<float>(std::hypot(cx - px, cy - py)));
        return best;
    };

    const auto itemPath = pathToRest(item, start.tileMap);
    if (itemPath.empty()) return {};
    const float toItem = nearest(itemPath);
    if (toItem >= kNear + 1)
        return "no place Vodiv can reach brings him within reach of the action item (he comes no nearer than " +
               std::to_string(wholeNumber(toItem)) + " px to its centre; reach is under " +
               std::to_string(wholeNumber(kNear)) + ")";

    // The goal marker falls once the item is used, over the room as the item leaves it.
    std::vector<TileMap> after;
    for (int i = 0; i < kTileCount; ++i)
        if (mayOpen[static_cast<std::size_t>(i)]) after.push_back(withTileOpened(start.tileMap, i));
    if (after.empty()) after.push_back(start.tileMap);
    float toGoal = kInfinite;
    GoalMarker resting;
    for (const TileMap& map : after) {
        GoalMarker marker = start.goalMarker;
        marker.itemUsed = true;
        const auto path = pathToRest(marker, map);
        if (path.empty()) return {};
        toGoal = std::min(toGoal, nearest(path));
        resting = restingPlace(start.goalMarker, map);
    }
    if (toGoal >= kGoalReach + 1)
        return "no place Vodiv can reach brings him within reach of the goal marker's resting place at (" +
               std::to_string(wholeNumber(resting.x)) + ", " + std::to_string(wholeNumber(resting.y)) +
               ") (he comes no nearer than " + std::to_string(wholeNumber(toGoal)) +
               " px to it as it falls and rests; touching is under " + std::to_string(wholeNumber(kGoalReach)) + ")";
    return {};
}

// --- the estimate of frames still needed ---------------------------------------------
//
// A route model over tiles, stricter than the reach model (it is for ordering the search,
// not for proofs): besides the highest row he may still reach, it knows how many tiles
// he may still cross in the air before he must land (stepping off a ledge, one; a jump
// carries him about as far as its flight at top speed, less from standing; each row of
// falling one more), that once falling he rises no more until he lands, and which way he
// is running, since turning round costs the run-up again. Its steps cost frames at his
// top speeds.

struct RouteFigures {
    float rise = 0;        // the highest jump, in pixels
    int airTiles = 0;      // tiles crossed at top speed in the flight of a jump from standing
    int airFromRest = 0;   // tiles crossed in that flight when it starts from standing still
    float across = 0, up = 0, down = 0;  // frames per tile at top speed
    float runUp = 0;       // frames lost to reach top speed from standing
    float brake = 0;       // frames to stop from top speed by pushing the other way
};

RouteFigures routeFigures(float rise) {
    RouteFigures f;
    f.rise = rise;
    // The flight of a jump from standing, measured as the rise is.
    TileMap room;
    for (int c = 0; c < kGridColumns; ++c) room.at(c, kGridRows - 1).solid = true;
    Player p;
    p.x = kLevelWidth / 2;
    p.y = kLevelHeight - 3 * kTileSize;
    for (int i = 0; i < 200; ++i) p.update(room);
    p.applyKeys(HeldKeys{false, false, true});
    int flight = 0;
    do {
        p.update(room);
        ++flight;
    } while (p.vy != 0 && flight < 400);
    f.airTiles = std::max(1, static_cast<int>(std::lround(flight * Player::kTopSpeed / kTileSize)));
    const float gain = Player::kWalkPush - Player::kFriction;
    f.airFromRest = std::max(1, static_cast<int>(std::lround(gain * flight * flight / 2 / kTileSize)));
    f.across = kTileSize / Player::kTopSpeed;
    f.up = kTileSize / Player::kJumpImpulse;
    f.down = kTileSize / kFallLimit;
    // Pushing on while running gains kWalkPush less friction a frame: from standing, the
    // run-up to top speed loses (top speed)^2 / (4 * gain) frames against running at it.
    f.runUp = Player::kTopSpeed * Player::kTopSpeed / (4 * gain);
    f.brake = Player::kTopSpeed / (Player::kWalkPush + Player::kFriction);
    return f;
}

class RouteModel {
public:
    static constexpr int kTops = kGridRows;
    static constexpr int kMaxAir = 8;

    RouteModel(const Layout& open, const Layout& floor, const RouteFigures& figures)
        : open_(open), landing_(landings(floor, ~open)), f_(figures), air_(std::min(figures.airTiles, kMaxAir)) {
        for (int i = 0; i < kTileCount; ++i)
            landingTop_[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(
                landing_[static_cast<std::size_t>(i)] ? topFrom(static_cast<float>((i % kGridRows + 1) * kTileSize), f_.rise)
                                                      : kTops);
    }

    int fullAir() const { return air_; }
    // Frames lost to turning from `dir` to run towards `d`: the run-up, and the stop first
    // when he was running the other way.
    float turn(int dir, int d) const { return dir == d ? 0.0f : f_.runUp + (dir == -d ? f_.brake : 0.0f); }
    // Whether he may cross from (c, r) towards d, and the air left: from a landing he
    // walks (and steps off with none); in the air each tile costs one, and a tile begun
    // without his speed that way costs what its run-up would take at top speed too.
    bool across(int c, int r, int air, int dir, int d, int& left) const {
        if (landing_[static_cast<std::size_t>(TileMap::index(c, r))]) {
            left = 0;
            return true;
        }
        const int cost = 1 + static_cast<int>(turn(dir, d) / f_.across);
        left = air - cost;
        return left >= 0;
    }
    // The tiles a jump's flight carries him, running or from standing.
    int jumpAir(int dir) const { return dir != 0 ? air_ : std::min(f_.airFromRest, air_); }
    bool open(int c, int r) const {
        return c >= 0 && c < kGridColumns && r >= 0 && r < kGridRows && open_[static_cast<std::size_t>(TileMap::index(c, r))];
    }
    int nodeCount() const { return kTileCount * kTops * (air_ + 1) * 6; }
    // `jumped`: he has risen since he last landed (a jump's flight is used or under way).
    int node(int c, int r, int top, int air, int dir, bool jumped) const {
        return (((TileMap::index(c, r) * kTops + top) * (air_ + 1) + air) * 3 + (dir + 1)) * 2 + (jumped ? 1 : 0);
    }
    struct Parts {
        int top, air, dir;
        bool jumped;
    };
    Parts parts(int k) const {
        Parts p;
        p.jumped = (k & 1) != 0;
        k /= 2;
        p.dir = k % 3 - 1;
        k /= 3;
        p.air = k % (air_ + 1);
        k /= air_ + 1;
        p.top = k % kTops;
        return p;
    }
    // The node on entering (c, r): a landing there renews the highest row, and leaves him
    // the one tile of a step off a ledge until he jumps.
    int enter(int c, int r, int top, int air, int dir, bool jumped) const {
        const auto i = static_cast<std::size_t>(TileMap::index(c, r));
        if (landing_[i]) {
            top = std::min(top, static_cast<int>(landingTop_[i]));
            air = 1;
            jumped = false;
        }
        return node(c, r, std::min(top, r), std::clamp(air, 0, air_), dir, jumped);
    }

    // Every node of the tiles of `start` (frames from the tile's centre into the target,
    // infinite where it is none) at that figure.
    std::vector<float> atTiles(const std::array<float, kTileCount>& start) const {
        std::vector<float> d(static_cast<std::size_t>(nodeCount()), kInfinite);
        for (int i = 0; i < kTileCount; ++i) {
            const float s = start[static_cast<std::size_t>(i)];
            const int c = i / kGridRows, r = i % kGridRows;
            if (!open(c, r) || !std::isfinite(s)) continue;
            for (int top = 0; top <= r; ++top)
                for (int air = 0; air <= air_; ++air)
                    for (int dir = -1; dir <= 1; ++dir)
                        for (bool jumped : {false, true}) d[static_cast<std::size_t>(node(c, r, top, air, dir, jumped))] = s;
        }
        return d;
    }

    // Frames from every node to the target, by Dijkstra over the model run backwards;
    // `start` gives the frames still needed at the target's nodes (infinite elsewhere).
    std::vector<float> framesTo(std::vector<float> d) const {
        if (back_.empty()) turnRound();
        const int n = nodeCount();
        using Entry = std::pair<float, std::int32_t>;
        std::vector<Entry> heap;
        heap.reserve(static_cast<std::size_t>(n));
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue(std::greater<Entry>{}, std::move(heap));
        for (int k = 0; k < n; ++k)
            if (std::isfinite(d[static_cast<std::size_t>(k)])) queue.push({d[static_cast<std::size_t>(k)], k});
        while (!queue.empty()) {
            const auto [dist, k] = queue.top();
            queue.pop();
            if (dist > d[static_cast<std::size_t>(k)]) continue;
            for (std::int32_t e = first_[static_cast<std::size_t>(k)]; e < first_[static_cast<std::size_t>(k) + 1]; ++e) {
                const auto [from, cost] = back_[static_cast<std::size_t>(e)];
                const float nd = dist + cost;
                if (nd < d[static_cast<std::size_t>(from)]) {
                    d[static_cast<std::size_t>(from)] = nd;
                    queue.push({nd, from});
                }
            }
        }
        return d;
    }

private:
    // The model's steps, turned round: for each node, the nodes that step into it and
    // what the step costs (built once, on the first search over the model).
    void turnRound() const {
        const int n = nodeCount();
        std::vector<std::int32_t> count(static_cast<std::size_t>(n) + 1, 0);
        std::array<std::pair<std::int32_t, float>, 4> none;
        none.fill({-1, 0.0f});
        std::vector<std::array<std::pair<std::int32_t, float>, 4>> next(static_cast<std::size_t>(n), none);
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 0; r < kGridRows; ++r) {
                if (!open(c, r)) continue;
                for (int top = 0; top <= r; ++top)
                    for (int air = 0; air <= air_; ++air)
                        for (int dir = -1; dir <= 1; ++dir)
                            for (bool jumped : {false, true}) {
                                auto& out = next[static_cast<std::size_t>(node(c, r, top, air, dir, jumped))];
                                for (int d : {-1, 1}) {
                                    int left = 0;
                                    if (!open(c + d, r) || !across(c, r, air, dir, d, left)) continue;
                                    out[static_cast<std::size_t>(d + 1) / 2] = {enter(c + d, r, top, left, d, jumped),
                                                                                f_.across + turn(dir, d)};
                                }
                                // Falling: no rising again until he lands.
                                if (open(c, r + 1)) out[2] = {enter(c, r + 1, r + 1, air + 1, dir, true), f_.down};
                                // Rising: the first row up is the jump, whose flight gives the air.
                                if (open(c, r - 1) && r - 1 >= top)
                                    out[3] = {enter(c, r - 1, top, jumped ? air : jumpAir(dir), dir, true), f_.up};
                                for (const auto& [to, cost] : out)
                                    if (to >= 0) ++count[static_cast<std::size_t>(to) + 1];
                            }
            }
        for (int i = 0; i < n; ++i) count[static_cast<std::size_t>(i) + 1] += count[static_cast<std::size_t>(i)];
        back_.assign(static_cast<std::size_t>(count[static_cast<std::size_t>(n)]), {0, 0.0f});
        std::vector<std::int32_t> fill(count.begin(), count.end() - 1);
        for (int from = 0; from < n; ++from)
            for (const auto& [to, cost] : next[static_cast<std::size_t>(from)])
                if (to >= 0) back_[static_cast<std::size_t>(fill[static_cast<std::size_t>(to)]++)] = {from, cost};
        first_ = std::move(count);
    }

public:

    // Frames from Vodiv's centre (cx, cy) to the target of `d`, through his own tile or
    // one beside it, so that the figure changes smoothly within a tile. `top` and `air`
    // are what he has left; `vx` his speed. Zero where his centre is in a tile the model
    // calls closed (only where the level put him): no answer.
    float framesFrom(const std::vector<float>& d, float cx, float cy, int top, int air, bool jumped, float vx) const {
        const int c = tileColumn(cx), r = tileRowOf(cy);
        if (!open(c, r)) return 0;
        const int dir = vx > Player::kSnap ? 1 : vx < -Player::kSnap ? -1 : 0;
        // The model runs at top speed: what his speed still lacks costs part of a run-up.
        const float lack = Player::kTopSpeed - std::min(std::fabs(vx), Player::kTopSpeed);
        const float runUp = dir == 0 ? 0.0f : f_.runUp * (lack * lack) / (Player::kTopSpeed * Player::kTopSpeed);
        float best = kInfinite;
        const auto via = [&](int k, int tc, int tr) {
            const float dx = std::fabs(cx - (tc * kTileSize + kTileSize / 2.0f));
            const float dy = cy - (tr * kTileSize + kTileSize / 2.0f);
            const float move = dx / Player::kTopSpeed + (dy > 0 ? dy / Player::kJumpImpulse : -dy / kFallLimit);
            best = std::min(best, d[static_cast<std::size_t>(k)] + move);
        };
        const int here = enter(c, r, top, air, dir, jumped);
        const Parts h = parts(here);
        via(here, c, r);
        for (int dd : {-1, 1}) {
            int left = 0;
            if (open(c + dd, r) && across(c, r, h.air, dir, dd, left)) via(enter(c + dd, r, h.top, left, dd, h.jumped), c + dd, r);
        }
        if (open(c, r + 1)) via(enter(c, r + 1, r + 1, h.air + 1, dir, true), c, r + 1);
        if (open(c, r - 1) && r - 1 >= h.top) via(enter(c, r - 1, h.top, h.jumped ? h.air : jumpAir(dir), dir, true), c, r - 1);
        return best + runUp;
    }

private:
    Layout open_;
    Layout landing_;
    RouteFigures f_;
    int air_;
    std::array<std::int8_t, kTileCount> landingTop_{};
    mutable std::vector<std::int32_t> first_;                  // turnRound's lists: node k's
    mutable std::vector<std::pair<std::int32_t, float>> back_;  // are back_[first_[k] .. first_[k+1])
};

// Tiles that hold a place of Vodiv's centre within `reach` of any of `points` (with a
// pixel to spare for the game's float rounding), each with the frames from its centre to
// the reach at top speed.
std::array<float, kTileCount> reachTargets(const std::vector<std::pair<float, float>>& points, float reach,
                                           const Layout& solid, const BodyBox& body) {
    std::array<float, kTileCount> start;
    start.fill(kInfinite);
    for (int c = 0; c < kGridColumns; ++c)
        for (int r = 0; r < kGridRows; ++r) {
            const CentreRect rect = centreRect(c, r, solid, body);
            for (const auto& [px, py] : points) {
                if (distanceToRect(rect, px, py) >= reach + 1) continue;
                const float cx = c * kTileSize + kTileSize / 2.0f, cy = r * kTileSize + kTileSize / 2.0f;
                const float toCentre = std::hypot(cx - px, cy - py);
                auto& s = start[static_cast<std::size_t>(TileMap::index(c, r))];
                s = std::min(s, std::max(0.0f, toCentre - reach) / Player::kTopSpeed);
            }
        }
    return start;
}

// A route model of one layout of tiles, and its maps to the places aimed for.
struct ModelMaps {
    Layout solid;
    std::unique_ptr<RouteModel> model;
    struct Target {
        float x, y;                  // the goal marker's or the item's centre
        const std::vector<float>* onward;  // for the item: the goal's map after its use
        std::vector<float> frames;
    };
    std::vector<std::unique_ptr<Target>> targets;
};

// What the estimate of a state reads: for one layout of tiles and one place of the item
// (or, once it is used, of the goal marker).
struct Maps {
    bool itemUsed = false;
    std::uint32_t layout = 0;
    float itemX = 0, itemY = 0;
    const RouteModel* now = nullptr;       // the room as it is
    const RouteModel* after = nullptr;     // as the item leaves it (the same once used)
    const std::vector<float>* toGoal = nullptr;   // over `after`: frames into the goal's reach
    const std::vector<float>* viaItem = nullptr;  // before use: into the item's reach, then on to the goal's
};

class Estimator {
public:
    Estimator(float rise, const BodyBox& body, std::vector<TileMap> const* layouts)
        : figures_(routeFigures(rise)), body_(body), layouts_(layouts) {}

    // Frames still needed, estimated; where the route model sees no way on, a large figure
    // that puts the state behind the others (the model is no proof).
    float estimate(const GameState& g, std::uint32_t layout) {
        if (g.levelComplete) return static_cast<float>(std::max(0, kFadeFrames - g.fadeAlpha / kFadeStep));
        const Maps& m = mapsFor(g, layout);
        const Player& p = g.player;
        const float cx = p.x + kCentreOffset, cy = p.y + kCentreOffset;
        int top = 0, air = 0;
        bool jumped = false;
        motionLeft(*m.now, p, cy, top, air, jumped);
        if (!g.goalMarker.itemUsed) {
            // Within reach, the rest of the turn and on from here; else into the reach and
            // on from where he reaches it.
            const float rest = centreDistance(p.x, p.y, g.actionItem.x, g.actionItem.y) < kNear
                                   ? m.after->framesFrom(*m.toGoal, cx, cy, top, air, jumped, p.vx)
                                   : m.now->framesFrom(*m.viaItem, cx, cy, top, air, jumped, p.vx);
            if (!std::isfinite(rest)) return kUnknownDistance;
            return rest + static_cast<float>(turnsLeft(g)) + kFadeFrames;
        }
        const float toGoal = centreDistance(p.x, p.y, g.goalMarker.x, g.goalMarker.y) < kGoalReach
                                 ? 0.0f
                                 : m.after->framesFrom(*m.toGoal, cx, cy, top, air, jumped, p.vx);
        if (!std::isfinite(toGoal)) return kUnknownDistance;
        return toGoal + kFadeFrames;
    }

private:
    // Where the model sees no way, an estimate that puts the state behind the others (the
    // route model is not a proof: it may be wrong).
    static constexpr float kUnknownDistance = 5000;

    // The highest row Vodiv may reach and the tiles he may cross before he lands again:
    // a jump may start now (asked of the Player's own key handling), or he is rising in
    // one, or he can only fall or stand until a landing.
    void motionLeft(const RouteModel& model, const Player& p, float cy, int& top, int& air, bool& jumped) const {
        Player probe = p;
        probe.applyKeys(HeldKeys{false, false, true});
        const bool mayJump = probe.jumping != p.jumping;
        const bool rising = p.vy < 0;
        top = mayJump || rising ? topFrom(cy, figures_.rise) : std::clamp(tileRowOf(cy), 0, kGridRows - 1);
        air = rising ? model.fullAir() : 1;
        jumped = !mayJump;
    }

    static int turnsLeft(const GameState& g) {
        if (g.actionItem.type != kValveItem) return 1;
        const float angle = g.actionItem.sprite.angle;
        const int done = angle == 0 ? 0 : static_cast<int>(std::lround((360.0f - angle) / kTurnStep));
        return std::max(1, kTurnFrames - done);
    }

    const Maps& mapsFor(const GameState& g, std::uint32_t layout) {
        const bool used = g.goalMarker.itemUsed;
        // A falling item is aimed for where it will rest.
        Prop item = g.actionItem;
        if (!used && (item.vx != 0 || item.vy != 0)) {
            const auto path = pathToRest(item, (*layouts_)[layout]);
            if (!path.empty()) {
                item.x = path.back().first - kCentreOffset;
                item.y = path.back().second - kCentreOffset;
            }
        }
        const float ix = used ? 0 : item.x, iy = used ? 0 : item.y;
        if (last_ && last_->itemUsed == used && last_->layout == layout && last_->itemX == ix && last_->itemY == iy)
            return *last_;
        for (const auto& m : cache_)
            if (m->itemUsed == used && m->layout == layout && m->itemX == ix && m->itemY == iy) return *(last_ = m.get());
        auto m = std::make_unique<Maps>();
        m->itemUsed = used;
        m->layout = layout;
        m->itemX = ix;
        m->itemY = iy;
        const TileMap& map = (*layouts_)[layout];
        ModelMaps& now = modelFor(solidTiles(map));
        m->now = now.model.get();
        TileMap afterMap = map;
        int column = 0, row = 0;
        if (!used && item.type == kValveItem && tileUnderCentre(item.x, item.y, column, row))
            afterMap.at(column, row).solid = false;
        ModelMaps& after = modelFor(solidTiles(afterMap));
        m->after = after.model.get();
        const GoalMarker goal = restingPlace(g.goalMarker, afterMap);
        const auto& toGoal = targetOf(after, goal.x + kCentreOffset, goal.y + kCentreOffset, nullptr);
        m->toGoal = &toGoal.frames;
        // Before use: into the item's reach at some node, then on from that node over the
        // room as the item leaves it (both models number their nodes alike).
        if (!used) m->viaItem = &targetOf(now, item.x + kCentreOffset, item.y + kCentreOffset, &toGoal.frames).frames;
        cache_.push_back(std::move(m));
        return *(last_ = cache_.back().get());
    }

    ModelMaps& modelFor(const Layout& solid) {
        for (const auto& m : models_)
            if (m->solid == solid) return *m;
        auto m = std::make_unique<ModelMaps>();
        m->solid = solid;
        m->model = std::make_unique<RouteModel>(~solid, solid, figures_);
        models_.push_back(std::move(m));
        return *models_.back();
    }

    // The map into the reach of the goal marker at (x, y) (`onward` null), or into the
    // item's reach and on by `onward`.
    const ModelMaps::Target& targetOf(ModelMaps& m, float x, float y, const std::vector<float>* onward) {
        for (const auto& t : m.targets)
            if (t->x == x && t->y == y && t->onward == onward) return *t;
        auto t = std::make_unique<ModelMaps::Target>();
        t->x = x;
        t->y = y;
        t->onward = onward;
        std::vector<float> start = m.model->atTiles(reachTargets({{x, y}}, onward ? kNear : kGoalReach, m.solid, body_));
        if (onward)
            for (std::size_t k = 0; k < start.size(); ++k) start[k] += (*onward)[k];
        t->frames = m.model->framesTo(std::move(start));
        m.targets.push_back(std::move(t));
        return *m.targets.back();
    }

    RouteFigures figures_;
    BodyBox body_;
    const std::vector<TileMap>* layouts_;
    std::vector<std::unique_ptr<ModelMaps>> models_;
    std::vector<std::unique_ptr<Maps>> cache_;
    const Maps* last_ = nullptr;
};

// --- what a state is to the search -----------------------------------------------------

// Every field that can change what happens next, as far as finishing the level goes:
// Vodiv's body and jump, the room's tiles (by layout), the item's place, speed and turn,
// the goal marker's place, speed and whether it is revealed, and the fade. Everything
// else (the stranger and the cat, the flying pieces, the caption, the sounds, the
// animation, the camera) only shows: nothing of it feeds back into these.
std::uint32_t bits(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}
float fromBits(std::uint32_t u) {
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

struct FutureKey {
    std::array<std::uint32_t, 17> w{};
    bool operator==(const FutureKey& o) const { return w == o.w; }
    float playerX() const { return fromBits(w[0]); }
    float playerY() const { return fromBits(w[1]); }
    float itemX() const { return fromBits(w[7]); }
    float itemY() const { return fromBits(w[8]); }
    bool itemUsed() const { return (w[4] & 4u) != 0; }
    bool levelComplete() const { return (w[4] & 8u) != 0; }
    std::uint32_t layout() const { return w[16]; }
};

FutureKey futureKey(const GameState& g, std::uint32_t layout) {
    const Player& p = g.player;
    const Prop& item = g.actionItem;
    const GoalMarker& goal = g.goalMarker;
    FutureKey k;
    k.w = {bits(p.x), bits(p.y), bits(p.vx), bits(p.vy),
           static_cast<std::uint32_t>(p.jumping) | static_cast<std::uint32_t>(p.liftDone) << 1 |
               static_cast<std::uint32_t>(goal.itemUsed) << 2 | static_cast<std::uint32_t>(g.levelComplete) << 3 |
               static_cast<std::uint32_t>(g.fadeAlpha) << 8,
           static_cast<std::uint32_t>(p.jumpFrames), static_cast<std::uint32_t>(p.jumpFramesMax),
           bits(item.x), bits(item.y), bits(item.vx), bits(item.vy), bits(item.sprite.angle),
           bits(goal.x), bits(goal.y), bits(goal.vx), bits(goal.vy), layout};
    return k;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

std::uint64_t hashOf(const FutureKey& k) {
    std::uint64_t h = 0x12345678u;
    for (std::uint32_t v : k.w) h = mix(h, v);
    return h ^ (h >> 29);
}

std::int64_t bin(float v, float size) {
    if (!std::isfinite(v)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::lround(static_cast<double>(v) / size));
}

// The neighbourhood of a state: states that differ only in small details (Vodiv's place
// and speeds rounded, the item's turn, where the marker rests) share it. The first line
// into a neighbourhood is searched first; the others wait until nothing else is left.
std::uint64_t neighbourhood(const GameState& g, std::uint32_t layout) {
    const Player& p = g.player;
    std::uint64_t h = 0;
    h = mix(h, bin(p.x, 3));
    h = mix(h, bin(p.y, 3));
    h = mix(h, bin(p.vx, 0.25f));
    h = mix(h, bin(p.vy, 1.0f));
    h = mix(h, (p.jumping ? 1 : 0) | (p.liftDone ? 2 : 0) | (std::min(p.jumpFrames, 7) << 2));
    h = mix(h, g.goalMarker.itemUsed ? 1 : 0);
    h = mix(h, bin(g.actionItem.sprite.angle, kTurnStep));
    h = mix(h, bin(g.actionItem.y, 4));
    h = mix(h, layout);
    if (g.goalMarker.itemUsed) {
        const bool resting = g.goalMarker.vy == 0;
        h = mix(h, resting ? bin(g.goalMarker.x, 4) : -1);
        h = mix(h, resting ? bin(g.goalMarker.y, 4) : -1);
    }
    h = mix(h, g.levelComplete ? 1 : 0);
    return h;
}

// An open-addressing table from 64-bit hashes to a 32-bit value, growing as it fills.
class HashIndex {
public:
    HashIndex() { grow(1 << 16); }
    // The value slot for `hash` (inserting `absent` when new); `fresh` tells which.
    std::int32_t& find(std::uint64_t hash, std::int32_t absent, bool& fresh) {
        if ((count_ + 1) * 2 > slots_.size()) grow(slots_.size() * 2);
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

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::int32_t value = 0;
        bool used = false;
    };
    void grow(std::size_t size) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot{});
        count_ = 0;
        for (const Slot& s : old)
            if (s.used) {
                bool fresh = false;
                find(s.hash, s.value, fresh);
            }
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// The states kept, without the room's tiles (kept once per layout), in chunks of fixed
// size; the slot of a state whose successors have been tried is used again.
class StatePool {
public:
    static constexpr std::size_t kHead = offsetof(GameState, tileMap);
    static constexpr std::size_t kTail = sizeof(GameState) - kHead - sizeof(TileMap);

    std::int32_t store(const GameState& g) {
        std::int32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (next_ % kChunk == 0) chunks_.push_back(std::make_unique<Stored[]>(kChunk));
            slot = next_++;
        }
        put(slot, g);
        return slot;
    }
    void put(std::int32_t slot, const GameState& g) {
        Stored& s = at(slot);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&g);
        std::memcpy(s.head, bytes, kHead);
        std::memcpy(s.tail, bytes + kHead + sizeof(TileMap), kTail);
    }
    void load(std::int32_t slot, GameState& g) const {
        const Stored& s = at(slot);
        auto* bytes = reinterpret_cast<unsigned char*>(&g);
        std::memcpy(bytes, s.head, kHead);
        std::memcpy(bytes + kHead + sizeof(TileMap), s.tail, kTail);
    }
    void release(std::int32_t slot) { free_.push_back(slot); }

private:
    static_assert(std::is_standard_layout_v<GameState>, "the pool splits the state around its tiles");
    static constexpr std::int32_t kChunk = 4096;
    struct Stored {
        unsigned char head[kHead];
        unsigned char tail[kTail];
    };
    Stored& at(std::int32_t slot) { return chunks_[static_cast<std::size_t>(slot / kChunk)][slot % kChunk]; }
    const Stored& at(std::int32_t slot) const { return chunks_[static_cast<std::size_t>(slot / kChunk)][slot % kChunk]; }
    std::vector<std::unique_ptr<Stored[]>> chunks_;
    std::vector<std::int32_t> free_;
    std::int32_t next_ = 0;
};

// The input of a frame of a macro-step: its keys held, nothing else happening.
FrameInput holding(unsigned keys, SoundStatus music) {
    FrameInput in;
    for (unsigned bit = 0; bit < 4; ++bit)
        if ((keys >> bit) & 1u) in.held.add(kKeyOf[bit]);
    in.music = music;
    return in;
}

bool levelLeft(const GameState& g, int level) { return g.levelNumber != level || g.gameFinished; }

// The script of a line of macro-steps: press and release where the held keys change.
Script scriptOf(const std::vector<std::pair<unsigned, int>>& steps) {
    Script script;
    unsigned held = 0;
    for (const auto& [keys, frames] : steps) {
        if (frames <= 0) continue;
        ScriptCommand release{ScriptCommand::Kind::Release, {}, EventType::None, 0, 0};
        ScriptCommand press{ScriptCommand::Kind::Press, {}, EventType::None, 0, 0};
        for (unsigned bit = 0; bit < 4; ++bit) {
            const unsigned b = 1u << bit;
            if ((held & b) && !(keys & b)) release.keys.push_back(kKeyOf[bit]);
            if (!(held & b) && (keys & b)) press.keys.push_back(kKeyOf[bit]);
        }
        if (!release.keys.empty()) script.commands.push_back(release);
        if (!press.keys.empty()) script.commands.push_back(press);
        if (held == keys && !script.commands.empty() &&
            script.commands.back().kind == ScriptCommand::Kind::Frames) {
            script.commands.back().frames += frames;
        } else {
            script.commands.push_back(
                ScriptCommand{ScriptCommand::Kind::Frames, {}, EventType::None, frames, 0});
        }
        held = keys;
    }
    for (std::size_t i = 0; i < script.commands.size(); ++i)
        script.commands[i].line = static_cast<int>(i + 1);
    return script;
}

// --- threads -------------------------------------------------------------------------

// Runs tasks 0 .. n-1 of a batch on the calling thread and its helpers; each task knows
// which thread (0 = the caller) runs it, so that it uses that thread's own Game. Which
// thread runs which task never matters: every task writes only its own results. A batch
// is a fraction of a millisecond of work, so the helpers watch for the next one for a
// short while before they sleep, and the caller waits for the last task the same way.
class Crew {
public:
    explicit Crew(int helpers) {
#if QUILL_SOLVER_THREADS
        for (int i = 0; i < helpers; ++i) threads_.emplace_back([this, i] { helperLoop(i + 1); });
#else
        (void)helpers;
#endif
    }
    ~Crew() {
#if QUILL_SOLVER_THREADS
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_.store(true);
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
#endif
    }

    template <typename Task>
    void run(int n, const Task& task) {
#if QUILL_SOLVER_THREADS
        if (!threads_.empty() && n > 1) {
            job_ = [&task](int thread, int i) { task(thread, i); };
            tasks_ = n;
            next_.store(0);
            left_.store(n);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                generation_.fetch_add(1);
            }
            wake_.notify_all();
            work(0);
            for (int spin = 0; left_.load() > 0; ++spin)
                if (spin > kSpins) std::this_thread::yield();
            return;
        }
#endif
        for (int i = 0; i < n; ++i) task(0, i);
    }

private:
#if QUILL_SOLVER_THREADS
    static constexpr int kSpins = 4000;
    void work(int thread) {
        for (int i = next_.fetch_add(1); i < tasks_; i = next_.fetch_add(1)) {
            job_(thread, i);
            left_.fetch_sub(1);
        }
    }
    void helperLoop(int thread) {
        std::uint64_t seen = 0;
        for (;;) {
            bool fresh = false;
            for (int spin = 0; spin < kSpins && !(fresh = generation_.load() != seen) && !stopping_.load(); ++spin) {
            }
            if (!fresh) {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopping_.load() || generation_.load() != seen; });
            }
            if (stopping_.load()) return;
            seen = generation_.load();
            work(thread);
        }
    }
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void(int, int)> job_;
    std::atomic<int> next_{0}, left_{0};
    int tasks_ = 0;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> stopping_{false};
#endif
};

// Threads that pay: the second core only when the machine has one to spare (a batch is
// too little work to share a core with another program). Only the speed depends on it.
int threadsFor(const SolveOptions& options) {
#if QUILL_SOLVER_THREADS
    if (options.threads > 0) return std::min(options.threads, 64);
    const unsigned hardware = std::thread::hardware_concurrency();
    double load[1] = {0};
    if (hardware < 2 || getloadavg(load, 1) != 1) return 1;
    return load[0] < static_cast<double>(hardware) - 1 ? 2 : 1;
#else
    (void)options;
    return 1;
#endif
}

// --- the search ------------------------------------------------------------------------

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

class Search {
public:
    Search(int level, const LevelNumbers& file, const SolveOptions& options)
        : level_(level), file_(file), options_(options), macro_(std::clamp(options.macroFrames, 1, 255)) {}

    SolveResult run();

private:
    // One successor as a thread leaves it for the merge.
    struct Successor {
        GameState state;
        std::uint8_t keys = 0;
        std::uint8_t frames = 0;
        bool made = false;
    };
    // One task: a node's successors for one horizontal choice (and X or not); the first
    // without Space, the second with it (when Space would make a difference).
    struct Task {
        std::int32_t node = 0;
        unsigned keys = 0;
        int stepped = 0;  // frames simulated
        Successor out[2];
    };

    void expand(Game& game, Task& task);
    void merge(const Successor& s, std::int32_t parent);
    std::uint32_t layoutOf(const TileMap& map, std::uint32_t hint);
    bool pop(OpenEntry& top);
    void reweigh(float weight);

    const int level_;
    const LevelNumbers& file_;
    const SolveOptions& options_;
    const int macro_;
    SoundStatus music_ = SoundStatus::Playing;

    std::vector<TileMap> layouts_;
    StatePool pool_;
    HashIndex exact_;         // future key hash -> node
    HashIndex neighbours_;    // neighbourhood -> the fewest frames it was entered with
    std::vector<FutureKey> keys_;
    std::vector<std::int32_t> parent_, g_, slot_;
    std::vector<float> h_;
    float weight_ = 1;
    std::vector<std::uint8_t> stepKeys_, stepFrames_;
    std::vector<std::uint64_t> neighbourhood_;
    std::priority_queue<OpenEntry> first_, waiting_;
    std::unique_ptr<Estimator> estimator_;
    std::int32_t bestGoal_ = -1;
};

std::uint32_t Search::layoutOf(const TileMap& map, std::uint32_t hint) {
    if (hint < layouts_.size() && sameTiles(layouts_[hint], map)) return hint;
    for (std::uint32_t i = 0; i < layouts_.size(); ++i)
        if (sameTiles(layouts_[i], map)) return i;
    layouts_.push_back(map);
    return static_cast<std::uint32_t>(layouts_.size() - 1);
}

void Search::expand(Game& game, Task& task) {
    // Without Space first; before each frame, ask Vodiv's own key handling whether Space
    // would start a jump. The first frame it would is where the line with Space parts
    // from this one; until then the two are the same frames.
    const FrameInput plain = holding(task.keys, music_);
    const FrameInput jump = holding(task.keys | kSpace, music_);
    const HeldKeys heldPlain{(task.keys & kLeft) != 0, (task.keys & kRight) != 0, false};
    HeldKeys heldJump = heldPlain;
    heldJump.space = true;
    GameState parted{};
    int partedAt = -1;
    int frames = 0;
    while (frames < macro_) {
        if (partedAt < 0 && !game.state.levelComplete) {
            Player a = game.state.player, b = game.state.player;
            a.applyKeys(heldPlain);
            b.applyKeys(heldJump);
            if (a.vy != b.vy || a.jumping != b.jumping) {
                partedAt = frames;
                parted = game.state;
            }
        }
        game.step(plain);
        ++frames;
        if (game.state.levelComplete) break;
    }
    task.stepped = frames;
    task.out[0].state = game.state;
    task.out[0].keys = static_cast<std::uint8_t>(task.keys);
    task.out[0].frames = static_cast<std::uint8_t>(frames);
    task.out[0].made = true;
    task.out[1].made = false;
    if (partedAt < 0) return;
    game.state = parted;
    frames = partedAt;
    while (frames < macro_) {
        game.step(jump);
        ++frames;
        ++task.stepped;
        if (game.state.levelComplete) break;
    }
    task.out[1].state = game.state;
    task.out[1].keys = static_cast<std::uint8_t>(task.keys | kSpace);
    task.out[1].frames = static_cast<std::uint8_t>(frames);
    task.out[1].made = true;
}

}  // namespace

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

void Search::merge(const Successor& s, std::int32_t parent) {
    const GameState& g = s.state;
    const std::uint32_t layout = layoutOf(g.tileMap, keys_[static_cast<std::size_t>(parent)].layout());
    const FutureKey key = futureKey(g, layout);
    const std::int32_t gFrames = g_[static_cast<std::size_t>(parent)] + s.frames;
    bool fresh = false;
    std::int32_t& known = exact_.find(hashOf(key), static_cast<std::int32_t>(keys_.size()), fresh);
    std::int32_t id = known;
    if (!fresh) {
        // Seen before (a 64-bit hash match is checked against the whole key; a true
        // collision, never yet met, keeps the new state out rather than merge two).
        if (!(keys_[static_cast<std::size_t>(id)] == key)) return;
        if (g_[static_cast<std::size_t>(id)] <= gFrames) return;
        // A shorter line to a state already seen: it takes the state over.
    } else {
        keys_.push_back(key);
        parent_.push_back(0);
        g_.push_back(0);
        slot_.push_back(-1);
        h_.push_back(0);
        stepKeys_.push_back(0);
        stepFrames_.push_back(0);
        neighbourhood_.push_back(neighbourhood(g, layout));
    }
    const float h = estimator_->estimate(g, layout);
    const auto i = static_cast<std::size_t>(id);
    h_[i] = h;
    parent_[i] = parent;
    g_[i] = gFrames;
    stepKeys_[i] = s.keys;
    stepFrames_[i] = s.frames;
    if (slot_[i] < 0) slot_[i] = pool_.store(g);
    else pool_.put(slot_[i], g);
    if (g.levelComplete && (bestGoal_ < 0 || gFrames < g_[static_cast<std::size_t>(bestGoal_)])) bestGoal_ = id;
    bool freshHood = false;
    std::int32_t& hoodBest = neighbours_.find(neighbourhood_[i], gFrames, freshHood);
    const OpenEntry entry{static_cast<float>(gFrames) + weight_ * h, gFrames, id};
    if (freshHood || gFrames < hoodBest) {
        hoodBest = gFrames;
        first_.push(entry);
    } else {
        waiting_.push(entry);
    }
}

// Orders the states still to search by a new weight of the estimate.
void Search::reweigh(float weight) {
    if (weight == weight_) return;
    weight_ = weight;
    for (std::priority_queue<OpenEntry>* queue : {&first_, &waiting_}) {
        std::vector<OpenEntry> entries;
        entries.reserve(queue->size());
        for (; !queue->empty(); queue->pop()) {
            OpenEntry e = queue->top();
            e.f = static_cast<float>(e.g) + weight * h_[static_cast<std::size_t>(e.id)];
            entries.push_back(e);
        }
        *queue = std::priority_queue<OpenEntry>(std::less<OpenEntry>{}, std::move(entries));
    }
}

bool Search::pop(OpenEntry& top) {
    for (;;) {
        std::priority_queue<OpenEntry>& queue = !first_.empty() ? first_ : waiting_;
        if (queue.empty()) return false;
        top = queue.top();
        queue.pop();
        const auto i = static_cast<std::size_t>(top.id);
        if (top.g != g_[i] || slot_[i] < 0) continue;  // taken over by a shorter line, or done
        if (&queue == &first_) {
            bool fresh = false;
            const std::int32_t best = neighbours_.find(neighbourhood_[i], top.g, fresh);
            if (best < top.g) {  // a shorter line entered its neighbourhood since
                waiting_.push(top);
                continue;
            }
        }
        return true;
    }
}

SolveResult Search::run() {
    const auto started = std::chrono::steady_clock::now();
    SolveResult result;
    result.level = level_;

    SimOptions simOptions;
    simOptions.levels = file_;
    simOptions.startLevel = level_;
    const Simulation start(simOptions);
    // Nothing pauses the game in a search, so the music plays on as it was started.
    music_ = start.music();
    const GameState& origin = start.game.state;
    const float rise = jumpRise();

    const auto finish = [&](SolveResult& r) {
        r.solved = r.outcome == Outcome::Finished;
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return r;
    };

    const BodyBox body = measureBody();
    result.reason = provenUnfinishable(origin, rise, body);
    if (!result.reason.empty()) {
        result.outcome = Outcome::CannotBeFinished;
        return finish(result);
    }

    const int threads = threadsFor(options_);
    result.threads = threads;
    Crew crew(threads - 1);
    std::vector<Game> games(static_cast<std::size_t>(threads), start.game);

    layouts_.push_back(origin.tileMap);
    estimator_ = std::make_unique<Estimator>(rise, body, &layouts_);

    // The first state.
    keys_.push_back(futureKey(origin, 0));
    parent_.push_back(-1);
    g_.push_back(0);
    slot_.push_back(pool_.store(origin));
    h_.push_back(estimator_->estimate(origin, 0));
    weight_ = options_.weight;
    stepKeys_.push_back(0);
    stepFrames_.push_back(0);
    neighbourhood_.push_back(neighbourhood(origin, 0));
    bool fresh = false;
    exact_.find(hashOf(keys_[0]), 0, fresh);
    neighbours_.find(neighbourhood_[0], 0, fresh);
    first_.push({weight_ * h_[0], 0, 0});

    // A batch of states is expanded at a time (the same batches with any number of
    // threads): each gives a task per choice of held keys.
    constexpr int kBatch = 8;
    std::vector<Task> tasks;
    tasks.reserve(kBatch * 6);
    std::vector<std::int32_t> batch;
    long nextProgress = options_.progressEvery > 0 ? options_.progressEvery : -1;
    // The first goal taken is the answer unless a shorter line turns up within
    // `refineStates` more states, searched the same way (lines as long as it are not followed).
    std::int32_t goal = -1;
    long refineEnd = -1;
    bool cancelled = false;
    for (;;) {
        batch.clear();
        OpenEntry top{};
        while (static_cast<int>(batch.size()) < kBatch && pop(top)) {
            const auto i = static_cast<std::size_t>(top.id);
            if (keys_[i].levelComplete()) {  // the goal was touched
                if (goal < 0 || g_[i] < g_[static_cast<std::size_t>(goal)]) goal = top.id;
                if (refineEnd < 0) {
                    refineEnd = static_cast<long>(keys_.size()) + options_.refineStates;
                    reweigh(options_.refineWeight);
                }
                continue;
            }
            if (goal >= 0 && g_[i] >= g_[static_cast<std::size_t>(goal)]) continue;
            batch.push_back(top.id);
        }
        if (refineEnd >= 0 && static_cast<long>(keys_.size()) >= refineEnd) break;
        if (batch.empty()) break;  // nothing left to search
        std::size_t taskCount = 0;
        const auto addTask = [&](std::int32_t id, unsigned keys) {
            if (taskCount == tasks.size()) tasks.emplace_back();
            Task& t = tasks[taskCount++];
            t.node = id;
            t.keys = keys;
            t.stepped = 0;
            t.out[0].made = t.out[1].made = false;
        };
        for (std::int32_t id : batch) {
            const FutureKey& k = keys_[static_cast<std::size_t>(id)];
            // X is offered only where it could act within this step: within reach of
            // the unused item, give or take the most both can move in it.
            const float itemDistance = centreDistance(k.playerX(), k.playerY(), k.itemX(), k.itemY());
            const bool offerAction = !k.itemUsed() &&
                itemDistance < kNear + static_cast<float>(macro_) * (Player::kTopSpeed + 2 * kFallLimit);
            for (unsigned move : {0u, kLeft, kRight}) {
                addTask(id, move);
                if (offerAction) addTask(id, move | kAction);
            }
        }
        crew.run(static_cast<int>(taskCount), [&](int thread, int t) {
            Task& task = tasks[static_cast<std::size_t>(t)];
            Game& game = games[static_cast<std::size_t>(thread)];
            const auto i = static_cast<std::size_t>(task.node);
            pool_.load(slot_[i], game.state);
            game.state.tileMap = layouts_[keys_[i].layout()];
            expand(game, task);
        });
        // Merged in a fixed order: the batch's states, each one's choices, in turn.
        for (std::int32_t id : batch) {
            pool_.release(slot_[static_cast<std::size_t>(id)]);
            slot_[static_cast<std::size_t>(id)] = -1;
            ++result.expanded;
        }
        for (std::size_t t = 0; t < taskCount; ++t) {
            result.simulatedFrames += tasks[t].stepped;
            for (const Successor& s : tasks[t].out) {
                if (!s.made || static_cast<long>(keys_.size()) >= options_.maxStates) continue;
                merge(s, tasks[t].node);
            }
        }
        const long states = static_cast<long>(keys_.size());
        while (nextProgress > 0 && states >= nextProgress) {
            nextProgress += options_.progressEvery;
            if (options_.progress && !options_.progress(states)) cancelled = true;
        }
        if (cancelled || states >= options_.maxStates) break;
    }
    result.states = static_cast<long>(keys_.size());

    if (!cancelled && bestGoal_ >= 0 && (goal < 0 || g_[static_cast<std::size_t>(bestGoal_)] < g_[static_cast<std::size_t>(goal)]))
        goal = bestGoal_;
    if (goal < 0 || cancelled) {  // (a cancelled search answers nothing, even with a line in hand)
        result.outcome = cancelled ? Outcome::Cancelled : Outcome::NoRouteFound;
        return finish(result);
    }

    // The line of play, then the fade into the next level with the keys left as they are.
    std::vector<std::pair<unsigned, int>> steps;
    for (std::int32_t id = goal; id > 0; id = parent_[static_cast<std::size_t>(id)])
        steps.push_back({stepKeys_[static_cast<std::size_t>(id)], stepFrames_[static_cast<std::size_t>(id)]});
    std::reverse(steps.begin(), steps.end());
    Game& game = games[0];
    pool_.load(slot_[static_cast<std::size_t>(goal)], game.state);
    game.state.tileMap = layouts_[keys_[static_cast<std::size_t>(goal)].layout()];
    const FrameInput fadeInput = holding(stepKeys_[static_cast<std::size_t>(goal)], music_);
    int fade = 0;
    while (!levelLeft(game.state, level_) && fade < kFinishLimit) {
        game.step(fadeInput);
        ++fade;
    }
    if (!steps.empty()) steps.back().second += fade;
    result.frames = g_[static_cast<std::size_t>(goal)] + fade;
    result.script = scriptOf(steps);
    result.verified = replayLevel(result.script, level_, file_, result.frames + 10) == result.frames;
    result.outcome = result.verified ? Outcome::Finished : Outcome::NoRouteFound;
    if (!result.verified) result.reason = "internal error: the script found does not finish the level on replay";
    return finish(result);
}

}  // namespace

SolveResult solveLevel(int level, const LevelNumbers& file, const SolveOptions& options) {
    Search search(level, file, options);
    return search.run();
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
    char text[200];
    std::snprintf(text, sizeof text, "%ld states, %ld expanded, %ld frames simulated, %d thread%s, %.3f s", r.states,
                  r.expanded, r.simulatedFrames, r.threads, r.threads == 1 ? "" : "s", r.seconds);
    return text;
}

}  // namespace quill::levels
