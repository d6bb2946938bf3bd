// Reach.cpp — the reach analysis over sets of Vodiv's states, frame by frame.
//
// A set is one vertical state of Vodiv's (his vertical speed, `jumping`, `liftDone` and
// whether a jump is allowed, exactly as the game holds them) with a range of heights and
// a few ranges of horizontal places; the sets are kept by their vertical state and their
// height to the pixel, and a set reached again only grows. One frame of a set is the
// frame of Player::applyKeys and Player::update on every state in it:
//
//   - Space, where a jump is allowed, starts one (the jump's impulse on the exact speed);
//   - the horizontal move goes anywhere up to his top speed either way (his speed is not
//     followed: it is always within that), into a place the collision query finds clear
//     at his height, or is undone;
//   - gravity, or the lift of a jump's first frame, and the fall limit, on the exact speed;
//   - the vertical move, on the range of heights by the game's own float sums (the sum of
//     floats only grows with either of them, so the ends of the range carry it exactly),
//     split where the rows his body touches change and, across, where the columns change:
//     each piece is clear or blocked as a whole, and a blocked one is undone as the game
//     undoes it, a landing or a ceiling.
//
// The sets of places reached are then held against the item's and the marker's paths:
// his centre's nearest approach from any set, by the same centre-to-centre distance the
// rules measure, with a rounding's margin.
#include "levels/Reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <queue>
#include <limits>

#include "game/Rules.h"
#include "levels/SearchState.h"

namespace quill::levels {

namespace {
template <typename Body>
std::vector<std::pair<float, float>> fallToRest(Body body, const TileMap& map) {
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
}  // namespace

std::vector<std::pair<float, float>> pathToRest(Prop body, const TileMap& map) { return fallToRest(body, map); }
std::vector<std::pair<float, float>> pathToRest(GoalMarker body, const TileMap& map) { return fallToRest(body, map); }

namespace {

// The rules' distances are float sums of float places: within a ten-thousandth of a pixel
// of the exact distance between the same places. A proof keeps this much to spare.
constexpr float kRoundingMargin = 1.0f / 64;
// The body box, from (x, y): x + 4 .. x + 28 and y + 4 .. y + 32 (TileMap.h).
constexpr int kBoxLeft = 4, kBoxRight = 28, kBoxTop = 4, kBoxBottom = 32;
// Inside the room: x + 4 >= 0, x + 28 <= 640, y + 4 >= 0, y + 32 <= 384.
constexpr float kLeftmost = -kBoxLeft, kRightmost = kLevelWidth - kBoxRight;
constexpr float kHighest = -kBoxTop, kLowest = kLevelHeight - kBoxBottom;
// Sets followed before the analysis gives up proving anything (it never has, on any room
// tried: a room's sets are tens of thousands).
constexpr long kMostSteps = 4000000;
// No way to the goal at all, in frames.
constexpr std::int32_t kNever = ReachMap::kNever;

// The next float above v, and below (for finite v; std::nextafter without the library call).
float up(float v) {
    if (v == 0) return std::numeric_limits<float>::denorm_min();
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    bits = v > 0 ? bits + 1 : bits - 1;
    std::memcpy(&v, &bits, sizeof bits);
    return v;
}
float down(float v) { return -up(-v); }

// A range of floats, both ends included.
struct Span {
    float lo, hi;
};

// A few ranges, sorted and apart. Full, it joins the two nearest: it only ever grows.
class Spans {
public:
    static constexpr int kMost = 12;

    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    const Span& operator[](int i) const { return spans_[i]; }
    const Span* begin() const { return spans_; }
    const Span* end() const { return spans_ + count_; }
    float lowest() const { return spans_[0].lo; }
    float highest() const { return spans_[count_ - 1].hi; }

    // Adds the floats of `s`; true when some were new.
    bool add(Span s) {
        for (int i = 0; i < count_; ++i)
            if (spans_[i].lo <= s.lo && s.hi <= spans_[i].hi) return false;
        // Join every range that overlaps or touches s.
        int first = 0;
        while (first < count_ && up(spans_[first].hi) < s.lo) ++first;
        int last = first;
        while (last < count_ && spans_[last].lo <= up(s.hi)) {
            s.lo = std::min(s.lo, spans_[last].lo);
            s.hi = std::max(s.hi, spans_[last].hi);
            ++last;
        }
        const int removed = last - first;
        if (removed == 0 && count_ == kMost) {
            insertAt(first, s);
            joinNearest();
            return true;
        }
        if (removed == 0) {
            insertAt(first, s);
            return true;
        }
        spans_[first] = s;
        std::memmove(spans_ + first + 1, spans_ + last, sizeof(Span) * static_cast<std::size_t>(count_ - last));
        count_ -= removed - 1;
        return true;
    }
    bool add(const Spans& other) {
        bool grew = false;
        for (const Span& s : other) grew = add(s) || grew;
        return grew;
    }

private:
    void insertAt(int at, Span s) {
        // With kMost spans already, one more fits in the spare slot until joinNearest.
        std::memmove(spans_ + at + 1, spans_ + at, sizeof(Span) * static_cast<std::size_t>(count_ - at));
        spans_[at] = s;
        ++count_;
    }
    void joinNearest() {
        int best = 0;
        for (int i = 1; i + 1 < count_; ++i)
            if (spans_[i + 1].lo - spans_[i].hi < spans_[best + 1].lo - spans_[best].hi) best = i;
        spans_[best].hi = spans_[best + 1].hi;
        std::memmove(spans_ + best + 1, spans_ + best + 2, sizeof(Span) * static_cast<std::size_t>(count_ - best - 2));
        --count_;
    }

    Span spans_[kMost + 1];
    int count_ = 0;
};

// The floats of `a` that are also in `b`.
Spans intersect(const Spans& a, const Spans& b) {
    Spans out;
    for (const Span& s : a)
        for (const Span& t : b) {
            const Span both{std::max(s.lo, t.lo), std::min(s.hi, t.hi)};
            if (both.lo <= both.hi) out.add(both);
        }
    return out;
}

// The rows the body touches from height y, as the collision query counts them:
// ceil((y - 28) / 32) .. floor((y + 32) / 32); and whether it is outside the room.
struct Cells {
    int first, last;
    bool outside;
};
Cells rowsAt(float y) {
    const double yd = y;
    return {static_cast<int>(std::ceil((yd - 28) / 32)), static_cast<int>(std::floor((yd + 32) / 32)),
            !(yd >= kHighest && yd <= kLowest)};
}
Cells columnsAt(float x) {
    const double xd = x;
    return {static_cast<int>(std::ceil((xd - 28) / 32)), static_cast<int>(std::floor((xd + 28) / 32)),
            !(xd >= kLeftmost && xd <= kRightmost)};
}

// The places along one axis where the cells a box touches change, in order: a new cell
// starts to be touched at 32k + enter (inclusive), the last one is left just past
// 32k + leave, and the room's edges; with the cells touched from each place to the next.
// Rows: enter -32, leave 28; columns: enter -28, leave 28.
class Cuts {
public:
    Cuts(int enter, int leave, float lowEdge, float highEdge, Cells (*at)(float)) {
        for (int k = -3; k <= 24; ++k) {
            starts_.push_back(static_cast<float>(32 * k + enter));
            starts_.push_back(up(static_cast<float>(32 * k + leave)));
        }
        starts_.push_back(lowEdge);
        starts_.push_back(up(highEdge));
        std::sort(starts_.begin(), starts_.end());
        starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
        for (float start : starts_) cells_.push_back(at(start));
        below_ = at(down(starts_.front()));
    }

    // Calls piece(sub, cells) for each piece of `s` over which the cells touched stay the same.
    template <typename Piece>
    void pieces(Span s, Piece piece) const {
        auto i = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), s.lo) - starts_.begin());
        float lo = s.lo;
        for (;;) {
            const Cells& cells = i == 0 ? below_ : cells_[i - 1];
            const float hi = i < starts_.size() ? std::min(s.hi, down(starts_[i])) : s.hi;
            piece(Span{lo, hi}, cells);
            if (hi >= s.hi) return;
            lo = starts_[i++];
        }
    }

private:
    std::vector<float> starts_;
    std::vector<Cells> cells_;
    Cells below_{};
};

const Cuts& rowCuts() {
    static const Cuts cuts(-32, 28, kHighest, kLowest, rowsAt);
    return cuts;
}
const Cuts& columnCuts() {
    static const Cuts cuts(-28, 28, kLeftmost, kRightmost, columnsAt);
    return cuts;
}

// Which places are clear of every solid tile and inside the room, for a layout.
class Clearance {
public:
    explicit Clearance(const TileMap& map) : map_(map) {}

    bool blocked(const Cells& columns, const Cells& rows) const {
        if (columns.outside || rows.outside) return true;
        for (int c = std::max(columns.first, 0); c <= std::min(columns.last, kGridColumns - 1); ++c)
            for (int r = std::max(rows.first, 0); r <= std::min(rows.last, kGridRows - 1); ++r)
                if (map_.at(c, r).solid) return true;
        return false;
    }

    // The clear horizontal places for a body touching `rows`.
    const Spans& clearAcross(const Cells& rows) const {
        if (rows.outside) return none_;
        const int key = (std::clamp(rows.first, -1, kGridRows) + 1) * 2 + (rows.last > rows.first ? 1 : 0);
        Entry& e = across_[static_cast<std::size_t>(key)];
        if (!e.made) {
            columnCuts().pieces(Span{kLeftmost, kRightmost}, [&](Span s, const Cells& columns) {
                if (!blocked(columns, rows)) e.spans.add(s);
            });
            e.made = true;
        }
        return e.spans;
    }

private:
    struct Entry {
        Spans spans;
        bool made = false;
    };
    const TileMap map_;  // its own copy: the analysis outlives the state it began from
    mutable std::array<Entry, (kGridRows + 2) * 2> across_{};  // made as first asked for
    Spans none_;
};

// A set's vertical state: the speed's bits, the three flags, and its height to the pixel.
struct Vertical {
    float vy;
    bool jumping, liftDone, mayJump;  // mayJump: jumpFrames is 0
};
// Heights are kept to this many pixels: states of one vertical state whose lowest heights
// fall in the same band share a set.
constexpr double kBand = 4;
std::int64_t bandOf(float y) { return static_cast<std::int64_t>(std::floor(static_cast<double>(y) / kBand)); }
std::uint64_t keyOf(const Vertical& v, std::int64_t band) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v.vy, sizeof bits);
    return mixHash(mixHash(bits, static_cast<std::uint64_t>(v.jumping | v.liftDone << 1 | v.mayJump << 2)),
                   static_cast<std::uint64_t>(band));
}
std::uint64_t keyOf(const Vertical& v, float lowestY) { return keyOf(v, bandOf(lowestY)); }

struct StateSet {
    Vertical v;
    Span y;
    Spans x;
    bool exact = false;   // the level's first state: his place as the level put it, clear or not
    bool queued = false;
};

// The smallest distance from a centre anywhere in the set to (px, py).
double nearest(const StateSet& s, double px, double py) {
    double best = std::numeric_limits<double>::infinity();
    const double top = s.y.lo + kCentreOffset, bottom = s.y.hi + kCentreOffset;
    const double dy = std::max({top - py, 0.0, py - bottom});
    for (const Span& x : s.x) {
        const double left = x.lo + kCentreOffset, right = x.hi + kCentreOffset;
        const double dx = std::max({left - px, 0.0, px - right});
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
    return best;
}
// The smallest distance from a centre in the set to a point of `points`, exactly where it
// is under `below`; elsewhere a figure no smaller than `below` (the points' bounding box
// tells first whether any can come nearer).
double nearest(const StateSet& s, const std::vector<std::pair<float, float>>& points,
               double below = std::numeric_limits<double>::infinity()) {
    if (points.empty()) return std::numeric_limits<double>::infinity();
    float left = points[0].first, right = left, top = points[0].second, bottom = top;
    for (const auto& [px, py] : points) {
        left = std::min(left, px), right = std::max(right, px);
        top = std::min(top, py), bottom = std::max(bottom, py);
    }
    // The set's centres' bounds against the points' box.
    const double dy = std::max({s.y.lo + kCentreOffset - static_cast<double>(bottom), 0.0,
                                static_cast<double>(top) - (s.y.hi + kCentreOffset)});
    const double dx = std::max({s.x.lowest() + kCentreOffset - static_cast<double>(right), 0.0,
                                static_cast<double>(left) - (s.x.highest() + kCentreOffset)});
    const double apart = std::sqrt(dx * dx + dy * dy);
    if (apart >= below) return apart;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [px, py] : points) best = std::min(best, nearest(s, px, py));
    return best;
}

// Every set of Vodiv's states reachable over one layout of tiles, from the seeds given.
class Flood {
public:
    explicit Flood(const TileMap& map) : clear_(map) {}

    void seed(const StateSet& s) { merge(s.v, s.y, s.x, s.exact); }

    enum class Run { Done, Paused, GaveUp };
    // Follows the sets until none grows (Done), `until` steps have been taken in all
    // (Paused: run again to go on), or its bound (GaveUp).
    Run run(long& steps, long until) {
        while (!work_.empty()) {
            if (steps >= until) return Run::Paused;
            const std::int32_t i = work_.front();
            work_.pop_front();
            sets_[static_cast<std::size_t>(i)].queued = false;
            if (++steps > kMostSteps) return Run::GaveUp;
            // A set that leads back into itself (standing, or resting on a ledge) is
            // followed round until it grows no more before its other successors are taken.
            for (int round = 0; step(i) && round < kSelfRounds; ++round) {
            }
        }
        return Run::Done;
    }

    const std::vector<StateSet>& sets() const { return sets_; }

    // The set of the states of vertical state `v` at height `y` and place `x`, if one
    // holds them (looking through the bands just above, which may reach down to y); -1.
    std::int32_t holding(const Vertical& v, float y, float x) const {
        const std::int64_t band = bandOf(y);
        for (std::int64_t b = band; b > band - kBandsDown; --b) {
            const std::int32_t i = index_.lookup(keyOf(v, b));
            if (i < 0) continue;
            const StateSet& s = sets_[static_cast<std::size_t>(i)];
            if (y < s.y.lo || y > s.y.hi) continue;
            for (const Span& span : s.x)
                if (span.lo <= x && x <= span.hi) return i;
        }
        return -1;
    }

    // The fewest frames from each set into one of the sets where `start` is given (its
    // frames there), by the sets' successors, once every set has stopped growing.
    std::vector<std::int32_t> framesTo(std::vector<std::int32_t> frames) const {
        const auto n = static_cast<std::int32_t>(sets_.size());
        // The successors, turned round: for each set, the sets that lead into it.
        std::vector<std::int32_t> count(static_cast<std::size_t>(n) + 1, 0);
        std::vector<std::pair<std::int32_t, std::int32_t>> edges;
        for (std::int32_t i = 0; i < n; ++i)
            step(i, [&](const Vertical& v, Span y, const Spans&, bool) {
                const std::int32_t j = index_.lookup(keyOf(v, y.lo));
                if (j >= 0 && j != i) edges.push_back({j, i});
                return false;
            });
        for (const auto& e : edges) ++count[static_cast<std::size_t>(e.first) + 1];
        for (std::int32_t i = 0; i < n; ++i) count[static_cast<std::size_t>(i) + 1] += count[static_cast<std::size_t>(i)];
        std::vector<std::int32_t> from(edges.size()), fill(count.begin(), count.end() - 1);
        for (const auto& e : edges) from[static_cast<std::size_t>(fill[static_cast<std::size_t>(e.first)]++)] = e.second;
        // Dijkstra on whole frames, one a step.
        using Entry = std::pair<std::int32_t, std::int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (std::int32_t i = 0; i < n; ++i)
            if (frames[static_cast<std::size_t>(i)] < kNever) queue.push({frames[static_cast<std::size_t>(i)], i});
        while (!queue.empty()) {
            const auto [d, j] = queue.top();
            queue.pop();
            if (d > frames[static_cast<std::size_t>(j)]) continue;
            for (std::int32_t e = count[static_cast<std::size_t>(j)]; e < count[static_cast<std::size_t>(j) + 1]; ++e) {
                const std::int32_t i = from[static_cast<std::size_t>(e)];
                if (d + 1 < frames[static_cast<std::size_t>(i)]) {
                    frames[static_cast<std::size_t>(i)] = d + 1;
                    queue.push({d + 1, i});
                }
            }
        }
        return frames;
    }

private:
    static constexpr int kSelfRounds = 400;
    static constexpr std::int64_t kBandsDown = 4;

    // One frame of set i, with and without Space; true when it grew set i itself.
    bool step(std::int32_t index) {
        return step(index, [&](const Vertical& v, Span y, const Spans& x, bool) { return merge(v, y, x, false, index); });
    }

    // One frame of set i, every successor handed to sink(v, y, x, undone); true when the
    // sink said it grew set i itself.
    template <typename Sink>
    bool step(std::int32_t index, const Sink& sink) const {
        const StateSet s = sets_[static_cast<std::size_t>(index)];
        bool grewItself = false;
        for (bool space : {false, true}) {
            Vertical v = s.v;
            if (space) {
                if (!(v.mayJump && !v.jumping)) continue;  // Space changes nothing: seen without it
                v.jumping = true;
                v.vy = v.vy - Player::kJumpImpulse;
            }
            // Gravity, or the lift of the jump's first update (jumpFrames goes to 1).
            if (v.jumping && !v.liftDone) {
                v.liftDone = true;
                v.mayJump = false;
            } else {
                v.vy = v.vy + kGravity;
            }
            if (v.vy > kFallLimit) v.vy = kFallLimit;
            rowCuts().pieces(s.y, [&](Span y, const Cells& rows) {
                const Spans& clear = clear_.clearAcross(rows);
                const Spans here = s.exact ? s.x : intersect(s.x, clear);
                if (here.empty()) return;
                // Anywhere up to the top speed either way where clear, or back where he was.
                Spans moved = here;
                for (const Span& x : here) {
                    Spans reach;
                    reach.add(Span{x.lo - Player::kTopSpeed, x.hi + Player::kTopSpeed});
                    moved.add(intersect(reach, clear));
                }
                const Span after{y.lo + v.vy, y.hi + v.vy};
                rowCuts().pieces(after, [&](Span y2, const Cells& rows2) {
                    // The places split where the columns change, each piece clear or
                    // blocked; runs of pieces alike are added at once.
                    Spans open, stopped;
                    for (const Span& x : moved) {
                        Span run{x.lo, x.lo};
                        int runBlocked = -1;
                        columnCuts().pieces(x, [&](Span x2, const Cells& columns) {
                            const int b = clear_.blocked(columns, rows2) ? 1 : 0;
                            if (b != runBlocked && runBlocked >= 0) (runBlocked ? stopped : open).add(run);
                            if (b != runBlocked) run = x2;
                            run.hi = x2.hi;
                            runBlocked = b;
                        });
                        (runBlocked ? stopped : open).add(run);
                    }
                    if (!open.empty()) grewItself = sink(v, y2, open, false) || grewItself;
                    if (stopped.empty()) return;
                    if (v.vy == 0) {
                        grewItself = sink(v, y2, stopped, false) || grewItself;
                        return;
                    }
                    // Undone: a landing (the next jump allowed) or a ceiling (barred).
                    const Vertical undone{0.0f, false, false, v.vy > 0};
                    grewItself = sink(undone, Span{y2.lo - v.vy, y2.hi - v.vy}, stopped, true) || grewItself;
                });
            });
        }
        return grewItself;
    }

    // Adds the states to their set; true when `self` is the set and it grew.
    bool merge(const Vertical& v, Span y, const Spans& x, bool exact, std::int32_t self = -1) {
        bool fresh = false;
        std::int32_t& slot = index_.find(keyOf(v, y.lo), static_cast<std::int32_t>(sets_.size()), fresh);
        const std::int32_t i = slot;
        if (fresh) {
            StateSet s;
            s.v = v;
            s.y = y;
            s.x = x;
            s.exact = exact;
            sets_.push_back(s);
        } else {
            StateSet& s = sets_[static_cast<std::size_t>(i)];
            bool grew = false;
            if (y.lo < s.y.lo || y.hi > s.y.hi) {
                s.y = Span{std::min(s.y.lo, y.lo), std::max(s.y.hi, y.hi)};
                grew = true;
            }
            grew = s.x.add(x) || grew;
            if (!grew) return false;
            if (i == self) return true;
        }
        StateSet& s = sets_[static_cast<std::size_t>(i)];
        if (!s.queued) {
            s.queued = true;
            work_.push_back(i);
        }
        return false;
    }

    Clearance clear_;
    std::vector<StateSet> sets_;
    HashIndex index_;
    std::deque<std::int32_t> work_;
};

int wholeNumber(double v) {
    constexpr double kLimit = 1e9;
    return static_cast<int>(v > kLimit ? kLimit : v > -kLimit ? v : -kLimit);
}

using Path = std::vector<std::pair<float, float>>;

}  // namespace

struct ReachMap::Impl {
    Impl(const TileMap& beforeUse, const TileMap& afterUse) : before(beforeUse), onward(afterUse) {}
    Flood before, onward;
    std::vector<std::int32_t> beforeFrames, onwardFrames;  // frames at least, set by set
    std::bitset<kTileCount> itemTiles, goalTiles;
};

const std::bitset<kTileCount>& ReachMap::itemTiles() const { return impl_->itemTiles; }
const std::bitset<kTileCount>& ReachMap::goalTiles() const { return impl_->goalTiles; }

namespace {

// Marks the tiles holding a centre of the set within `reach` of one of `points`.
void markTiles(const StateSet& s, const Path& points, float reach, std::bitset<kTileCount>& tiles) {
    const double top = s.y.lo + kCentreOffset, bottom = s.y.hi + kCentreOffset;
    for (const Span& x : s.x) {
        const double left = x.lo + kCentreOffset, right = x.hi + kCentreOffset;
        for (int c = std::max(0, static_cast<int>(std::floor(left / kTileSize)));
             c <= std::min(kGridColumns - 1, static_cast<int>(std::floor(right / kTileSize))); ++c)
            for (int r = std::max(0, static_cast<int>(std::floor(top / kTileSize)));
                 r <= std::min(kGridRows - 1, static_cast<int>(std::floor(bottom / kTileSize))); ++r) {
                // The part of the set's centres in this tile, against each point.
                const double l = std::max(left, 32.0 * c), rt = std::min(right, 32.0 * c + 32);
                const double t = std::max(top, 32.0 * r), b = std::min(bottom, 32.0 * r + 32);
                for (const auto& [px, py] : points) {
                    const double dx = std::max({l - px, 0.0, px - rt}), dy = std::max({t - py, 0.0, py - b});
                    if (std::sqrt(dx * dx + dy * dy) < reach + kRoundingMargin) {
                        tiles[static_cast<std::size_t>(TileMap::index(c, r))] = true;
                        break;
                    }
                }
            }
    }
}

}  // namespace

std::int32_t ReachMap::framesAtLeast(const SearchState& s) const {
    const Vertical v{s.vy, s.jumping != 0, s.liftDone != 0, s.jumpFrames == 0};
    const Flood& flood = s.itemUsed ? impl_->onward : impl_->before;
    const std::int32_t i = flood.holding(v, s.y, s.x);
    if (i < 0) return kUnknown;
    const std::int32_t frames = (s.itemUsed ? impl_->onwardFrames : impl_->beforeFrames)[static_cast<std::size_t>(i)];
    return frames;
}

struct ReachAnalysis::Work {
    enum class Stage { Before, Onward, Done } stage = Stage::Before;
    Path itemPath, goalPath;
    GoalMarker resting;
    std::shared_ptr<ReachMap::Impl> impl;
    std::vector<bool> usable;
    double toGoalBefore = std::numeric_limits<double>::infinity();
};

ReachAnalysis::ReachAnalysis(const GameState& start) : work_(std::make_unique<Work>()) {
    Work& w = *work_;
    w.stage = Work::Stage::Done;
    const Prop& item = start.actionItem;
    if (item.type < 0 || item.type >= kWorkingItemTypes) {
        proof_.reason = "the action item has type " + std::to_string(item.type) +
                        ", which does nothing when used (only types 0, 1 and 2 act)";
        return;
    }
    w.itemPath = pathToRest(item, start.tileMap);
    if (w.itemPath.empty()) return;

    // The room after the use: the turning item opens the tile under its centre, wherever
    // it is in its fall when the turn is done; the marker falls over each such room.
    TileMap after = start.tileMap;
    w.resting = restingPlace(start.goalMarker, start.tileMap);
    std::vector<TileMap> opened;
    if (item.type == kValveItem)
        for (const auto& [cx, cy] : w.itemPath) {
            int column = 0, row = 0;
            if (!tileUnderCentre(cx - kCentreOffset, cy - kCentreOffset, column, row)) continue;
            TileMap one = start.tileMap;
            one.at(column, row).solid = false;
            after.at(column, row).solid = false;
            opened.push_back(one);
        }
    if (opened.empty()) opened.push_back(start.tileMap);
    for (const TileMap& map : opened) {
        GoalMarker marker = start.goalMarker;
        marker.itemUsed = true;
        const Path path = pathToRest(marker, map);
        if (path.empty()) return;
        w.goalPath.insert(w.goalPath.end(), path.begin(), path.end());
        w.resting = restingPlace(start.goalMarker, map);
    }

    // Before the use: every set from where the level puts him.
    const Player& p = start.player;
    StateSet first;
    first.v = Vertical{p.vy, p.jumping, p.liftDone, p.jumpFrames == 0};
    first.y = Span{p.y, p.y};
    first.x.add(Span{p.x, p.x});
    first.exact = true;
    w.impl = std::make_shared<ReachMap::Impl>(start.tileMap, after);
    w.impl->before.seed(first);
    w.stage = Work::Stage::Before;
}

ReachAnalysis::~ReachAnalysis() = default;

bool ReachAnalysis::advance(long steps) {
    Work& w = *work_;
    const long until = steps < 0 ? std::numeric_limits<long>::max() : proof_.steps + steps;
    if (w.stage == Work::Stage::Before) {
        Flood& before = w.impl->before;
        const Flood::Run run = before.run(proof_.steps, until);
        if (run == Flood::Run::Paused) return false;
        w.stage = Work::Stage::Done;
        if (run == Flood::Run::GaveUp) return true;
        proof_.sets = static_cast<long>(before.sets().size());
        double toItem = std::numeric_limits<double>::infinity();
        w.usable.assign(before.sets().size(), false);
        for (std::size_t i = 0; i < before.sets().size(); ++i) {
            const StateSet& s = before.sets()[i];
            const double d = nearest(s, w.itemPath, std::max(toItem, static_cast<double>(kNear + kRoundingMargin)));
            toItem = std::min(toItem, d);
            w.toGoalBefore = std::min(w.toGoalBefore, nearest(s, w.goalPath, std::max(w.toGoalBefore, static_cast<double>(kGoalReach + kRoundingMargin))));
            if (d < kNear + kRoundingMargin) {
                w.impl->onward.seed(s);
                w.usable[i] = true;
                markTiles(s, w.itemPath, kNear, w.impl->itemTiles);
            }
        }
        if (!(toItem < kNear + kRoundingMargin)) {
            proof_.reason =
                "no place Vodiv can reach brings him within reach of the action item (he comes no nearer than " +
                std::to_string(wholeNumber(toItem)) + " px to its centre; reach is under " +
                std::to_string(wholeNumber(kNear)) + ")";
            return true;
        }
        w.stage = Work::Stage::Onward;
    }
    if (w.stage != Work::Stage::Onward) return true;

    // After the use: every set from where he may be when he uses it, over the room as the
    // use leaves it.
    Flood& before = w.impl->before;
    Flood& onward = w.impl->onward;
    const Flood::Run run = onward.run(proof_.steps, until);
    if (run == Flood::Run::Paused) return false;
    w.stage = Work::Stage::Done;
    if (run == Flood::Run::GaveUp) return true;
    proof_.sets += static_cast<long>(onward.sets().size());
    double toGoal = std::numeric_limits<double>::infinity();
    std::vector<std::int32_t> onwardFrames(onward.sets().size(), kNever);
    for (std::size_t i = 0; i < onward.sets().size(); ++i) {
        const double d = nearest(onward.sets()[i], w.goalPath, std::max(toGoal, static_cast<double>(kGoalReach + kRoundingMargin)));
        toGoal = std::min(toGoal, d);
        if (d < kGoalReach + kRoundingMargin) {
            onwardFrames[i] = 0;
            markTiles(onward.sets()[i], w.goalPath, kGoalReach, w.impl->goalTiles);
        }
    }
    if (toGoal < kGoalReach + kRoundingMargin) {
        // The level may be finished: the fewest frames from each set, after the use and
        // before it (through a set where he can use the item, on from where that leads).
        w.impl->onwardFrames = onward.framesTo(std::move(onwardFrames));
        std::vector<std::int32_t> beforeFrames(before.sets().size(), kNever);
        for (std::size_t i = 0; i < before.sets().size(); ++i) {
            if (!w.usable[i]) continue;
            const StateSet& s = before.sets()[i];
            const std::int32_t j = onward.holding(s.v, s.y.lo, s.x.lowest());
            beforeFrames[i] = j >= 0 ? w.impl->onwardFrames[static_cast<std::size_t>(j)] : 0;
        }
        w.impl->beforeFrames = before.framesTo(std::move(beforeFrames));
        proof_.map = std::make_shared<const ReachMap>(std::move(w.impl));
        return true;
    }
    // Where he could come near the marker's path only on his way to the item, and not
    // from where he uses it, the way on is shut behind him; else the marker is out of reach.
    const std::string place = "the goal marker's resting place at (" + std::to_string(wholeNumber(w.resting.x)) + ", " +
                              std::to_string(wholeNumber(w.resting.y)) + ")";
    const std::string nearest = " (he comes no nearer than " + std::to_string(wholeNumber(toGoal)) +
                                " px to it as it falls and rests; touching is under " +
                                std::to_string(wholeNumber(kGoalReach)) + ")";
    if (w.toGoalBefore < kGoalReach + kRoundingMargin)
        proof_.reason = "the only way to the action item is shut behind Vodiv: from no place where he can use it can "
                        "he come within reach of " + place + nearest;
    else
        proof_.reason = "no place Vodiv can reach brings him within reach of " + place + nearest;
    return true;
}

ReachProof proveUnfinishable(const GameState& start) {
    ReachAnalysis analysis(start);
    analysis.advance(-1);
    return analysis.proof();
}

}  // namespace quill::levels
