// Estimate.cpp — the estimate of the frames still needed from a state, read from a route
// model over the room's tiles.
//
// The route model is stricter than the reach analysis (it is for ordering the search, not
// for proofs): besides the highest row Vodiv may still reach, it knows how many tiles he
// may still cross in the air before he must land (stepping off a ledge, one; a jump
// carries him about as far as its flight at top speed, less from standing; each row of
// falling one more), that once falling he rises no more until he lands, and which way he
// is running, since turning round costs the run-up again. Its steps cost frames at his
// top speeds. The maps to the item's reach and on to the goal marker's are made once per
// layout of tiles and place of the item, and kept.
#include "levels/Estimate.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <queue>
#include <vector>

#include "game/Rules.h"
#include "levels/Reach.h"

namespace quill::levels {
namespace {

constexpr float kInfinite = std::numeric_limits<float>::infinity();

using Layout = std::bitset<kTileCount>;  // which tiles are solid

Layout solidTiles(const TileMap& map) {
    Layout solid;
    for (int i = 0; i < kTileCount; ++i) solid[static_cast<std::size_t>(i)] = map.tiles[static_cast<std::size_t>(i)].solid;
    return solid;
}

// An open room with a floor, and Vodiv at rest on it: where his jumps are measured with
// the Player's own code.
TileMap floorRoom() {
    TileMap room;
    for (int c = 0; c < kGridColumns; ++c) room.at(c, kGridRows - 1).solid = true;
    return room;
}
Player standingOn(const TileMap& room) {
    Player p;
    p.x = kLevelWidth / 2;
    p.y = kLevelHeight - 3 * kTileSize;
    for (int i = 0; i < 200; ++i) p.update(room);  // down onto the floor, at rest
    return p;
}

// How far a jump from standing lifts Vodiv: the most any jump lifts him.
float jumpRise() {
    const TileMap room = floorRoom();
    Player p = standingOn(room);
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
    const TileMap room = floorRoom();
    Player p = standingOn(room);
    p.applyKeys(HeldKeys{false, false, true});
    int flight = 0;
    do {
        p.update(room);
        ++flight;
    } while (p.vy != 0 && flight < 400);
    f.airTiles = std::max(1, static_cast<int>(std::lround(static_cast<float>(flight) * Player::kTopSpeed / kTileSize)));
    const float gain = Player::kWalkPush - Player::kFriction;
    f.airFromRest = std::max(1, static_cast<int>(std::lround(gain * static_cast<float>(flight) * static_cast<float>(flight) / 2 / kTileSize)));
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
            const float dx = std::fabs(cx - (static_cast<float>(tc * kTileSize) + kTileSize / 2.0f));
            const float dy = cy - (static_cast<float>(tr * kTileSize) + kTileSize / 2.0f);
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
                const float cx = static_cast<float>(c * kTileSize) + kTileSize / 2.0f,
                            cy = static_cast<float>(r * kTileSize) + kTileSize / 2.0f;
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

}  // namespace

class Estimator::Impl {
public:
    Impl(const GameState& origin, const Layouts& layouts, const ReachMap* reach)
        : scratch_(origin), figures_(routeFigures(jumpRise())), body_(measureBody()), layouts_(&layouts),
          reach_(reach) {}

    void useReach(const ReachMap* reach) {
        // The maps aimed at the item's and the marker's places are made again, aimed only
        // where the analysis finds he can be.
        reach_ = reach;
        for (auto& m : models_) m->targets.clear();
        cache_.clear();
        last_ = nullptr;
    }

    float estimate(const SearchState& s) {
        if (s.levelComplete) return static_cast<float>(std::max(0, kFadeFrames - s.fadeAlpha / kFadeStep));
        const std::int32_t least = reach_ ? reach_->framesAtLeast(s) : ReachMap::kUnknown;
        if (least == ReachMap::kNever) return kInfinite;
        return std::max(routeEstimate(s), static_cast<float>(least + kFadeFrames));
    }

private:
    float routeEstimate(const SearchState& s) {
        GameState& g = scratch_;  // the origin, with the fields of `s` (the rest unread)
        s.into(g);
        const std::uint32_t layout = s.layout;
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
        std::array<float, kTileCount> targets = reachTargets({{x, y}}, onward ? kNear : kGoalReach, m.solid, body_);
        // Only where the reach analysis finds he can be, when it has looked.
        if (reach_)
            for (std::size_t i = 0; i < targets.size(); ++i)
                if (!(onward ? reach_->itemTiles() : reach_->goalTiles())[i]) targets[i] = kInfinite;
        std::vector<float> start = m.model->atTiles(targets);
        if (onward)
            for (std::size_t k = 0; k < start.size(); ++k) start[k] += (*onward)[k];
        t->frames = m.model->framesTo(std::move(start));
        m.targets.push_back(std::move(t));
        return *m.targets.back();
    }

    GameState scratch_;
    RouteFigures figures_;
    BodyBox body_;
    const Layouts* layouts_;
    const ReachMap* reach_;
    std::vector<std::unique_ptr<ModelMaps>> models_;
    std::vector<std::unique_ptr<Maps>> cache_;
    const Maps* last_ = nullptr;
};


Estimator::Estimator(const GameState& origin, const Layouts& layouts, const ReachMap* reach)
    : impl_(std::make_unique<Impl>(origin, layouts, reach)) {}
Estimator::~Estimator() = default;
float Estimator::estimate(const SearchState& s) { return impl_->estimate(s); }
void Estimator::useReach(const ReachMap* reach) { impl_->useReach(reach); }

}  // namespace quill::levels
