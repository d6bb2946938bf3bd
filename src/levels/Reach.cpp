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

constexpr float kInfinite = std::numeric_limits<float>::infinity();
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
    const Spans& clearAcross(const Cells& rows) {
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
    const TileMap& map_;
    std::array<Entry, (kGridRows + 2) * 2> across_{};
    Spans none_;
};

// A set's vertical state: the speed's bits, the three flags, and its height to the pixel.
struct Vertical {
    float vy;
    bool jumping, liftDone, mayJump;  // mayJump: jumpFrames is 0
};
std::uint64_t keyOf(const Vertical& v, float lowestY) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v.vy, sizeof bits);
    const auto pixel = static_cast<std::int64_t>(std::floor(static_cast<double>(lowestY) / 4));
    return mixHash(mixHash(bits, static_cast<std::uint64_t>(v.jumping | v.liftDone << 1 | v.mayJump << 2)),
                   static_cast<std::uint64_t>(pixel));
}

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
double nearest(const StateSet& s, const std::vector<std::pair<float, float>>& points) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [px, py] : points) best = std::min(best, nearest(s, px, py));
    return best;
}

// Every set of Vodiv's states reachable over one layout of tiles, from the seeds given.
class Flood {
public:
    explicit Flood(const TileMap& map) : clear_(map) {}

    void seed(const StateSet& s) { merge(s.v, s.y, s.x, s.exact); }

    // Follows the sets until none grows; false when it gave up at its bound.
    bool run(long& steps) {
        while (!work_.empty()) {
            const std::int32_t i = work_.front();
            work_.pop_front();
            sets_[static_cast<std::size_t>(i)].queued = false;
            if (++steps > kMostSteps) return false;
            // A set that leads back into itself (standing, or resting on a ledge) is
            // followed round until it grows no more before its other successors are taken.
            for (int round = 0; step(i) && round < kSelfRounds; ++round) {
            }
        }
        return true;
    }

    const std::vector<StateSet>& sets() const { return sets_; }

private:
    static constexpr int kSelfRounds = 400;

    // One frame of set i, with and without Space; true when it grew set i itself.
    bool step(std::int32_t index) {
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
                    if (!open.empty()) grewItself = merge(v, y2, open, false, index) || grewItself;
                    if (stopped.empty()) return;
                    if (v.vy == 0) {
                        grewItself = merge(v, y2, stopped, false, index) || grewItself;
                        return;
                    }
                    // Undone: a landing (the next jump allowed) or a ceiling (barred).
                    const Vertical undone{0.0f, false, false, v.vy > 0};
                    grewItself = merge(undone, Span{y2.lo - v.vy, y2.hi - v.vy}, stopped, false, index) || grewItself;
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

ReachProof proveUnfinishable(const GameState& start) {
    ReachProof proof;
    const Prop& item = start.actionItem;
    if (item.type < 0 || item.type >= kWorkingItemTypes) {
        proof.reason = "the action item has type " + std::to_string(item.type) +
                       ", which does nothing when used (only types 0, 1 and 2 act)";
        return proof;
    }
    const Path itemPath = pathToRest(item, start.tileMap);
    if (itemPath.empty()) return proof;

    // The room after the use: the turning item opens the tile under its centre, wherever
    // it is in its fall when the turn is done; the marker falls over each such room.
    TileMap after = start.tileMap;
    Path goalPath;
    GoalMarker resting = restingPlace(start.goalMarker, start.tileMap);
    std::vector<TileMap> opened;
    if (item.type == kTurningItem)
        for (const auto& [cx, cy] : itemPath) {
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
        if (path.empty()) return proof;
        goalPath.insert(goalPath.end(), path.begin(), path.end());
        resting = restingPlace(start.goalMarker, map);
    }

    // Before the use: every set from where the level puts him.
    const Player& p = start.player;
    StateSet first;
    first.v = Vertical{p.vy, p.jumping, p.liftDone, p.jumpFrames == 0};
    first.y = Span{p.y, p.y};
    first.x.add(Span{p.x, p.x});
    first.exact = true;
    Flood before(start.tileMap);
    before.seed(first);
    if (!before.run(proof.steps)) return proof;
    proof.sets = static_cast<long>(before.sets().size());

    double toItem = std::numeric_limits<double>::infinity(), toGoalBefore = toItem;
    Flood onward(after);
    for (const StateSet& s : before.sets()) {
        const double d = nearest(s, itemPath);
        toItem = std::min(toItem, d);
        toGoalBefore = std::min(toGoalBefore, nearest(s, goalPath));
        if (d < kNear + kRoundingMargin) onward.seed(s);
    }
    if (!(toItem < kNear + kRoundingMargin)) {
        proof.reason = "no place Vodiv can reach brings him within reach of the action item (he comes no nearer than " +
                       std::to_string(wholeNumber(toItem)) + " px to its centre; reach is under " +
                       std::to_string(wholeNumber(kNear)) + ")";
        return proof;
    }

    // After the use: every set from where he may be when he uses it, over the room as the
    // use leaves it.
    if (!onward.run(proof.steps)) return proof;
    proof.sets += static_cast<long>(onward.sets().size());
    double toGoal = std::numeric_limits<double>::infinity();
    for (const StateSet& s : onward.sets()) toGoal = std::min(toGoal, nearest(s, goalPath));
    if (toGoal < kGoalReach + kRoundingMargin) return proof;
    // Where he could come near the marker's path only on his way to the item, and not
    // from where he uses it, the way on is shut behind him; else the marker is out of reach.
    const std::string place = "the goal marker's resting place at (" + std::to_string(wholeNumber(resting.x)) + ", " +
                              std::to_string(wholeNumber(resting.y)) + ")";
    const std::string nearest = " (he comes no nearer than " + std::to_string(wholeNumber(toGoal)) +
                                " px to it as it falls and rests; touching is under " +
                                std::to_string(wholeNumber(kGoalReach)) + ")";
    if (toGoalBefore < kGoalReach + kRoundingMargin)
        proof.reason = "the only way to the action item is shut behind Vodiv: from no place where he can use it can he "
                       "come within reach of " + place + nearest;
    else
        proof.reason = "no place Vodiv can reach brings him within reach of " + place + nearest;
    return proof;
}

}  // namespace quill::levels
