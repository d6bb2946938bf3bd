// Refine.cpp — the local search over a route's frames.
//
// The route is held as the keys of each frame. At every frame where keys change (an
// edge), for all the keys that change there together and for each alone, a change is one
// of:
//   - the edge moved earlier or later, by up to 32 frames;
//   - the holds that begin there dropped (their presses and releases), or the holds that
//     end there joined to the next holds of the same keys;
//   - frames cut out before the edge (every later one comes earlier), a few or back to the
//     edge before;
// and on every other frame where Space would start a jump and is not held, a tap of it. The frames before a change are as in the
// route kept, so a change is played on from the state cached at its first changed frame,
// and given up as soon as it is no sooner than the route kept.
#include "levels/Refine.h"

#include <algorithm>
#include <random>

namespace quill::levels {

Route tidy(Route route) {
    Route out;
    for (const Step& s : route) {
        if (s.frames <= 0) continue;
        if (!out.empty() && out.back().keys == s.keys) out.back().frames += s.frames;
        else out.push_back(s);
    }
    return out;
}

namespace {

using Frames = std::vector<std::uint8_t>;  // the keys held in each frame

Frames framesOfRoute(const Route& route) {
    Frames keys;
    for (const Step& s : route) keys.insert(keys.end(), static_cast<std::size_t>(std::max(s.frames, 0)), static_cast<std::uint8_t>(s.keys));
    return keys;
}

Route routeOfFrames(const Frames& keys) {
    Route route;
    for (std::uint8_t k : keys) {
        if (!route.empty() && route.back().keys == k) ++route.back().frames;
        else route.push_back({k, 1});
    }
    return route;
}

// A change, made to a copy of the frames; `from` is its first changed frame.
struct Change {
    Frames keys;
    std::size_t from;
};

// The kicks: how many changes each makes, how much longer than the best a kicked route
// may run, the changes a descent from it may try, and the seed of the one sequence of
// places chosen (std::mt19937's numbers are the same everywhere).
constexpr int kKicks = 2;
constexpr long kKickSlack = 64;
constexpr long kKickBudget = 3000;
constexpr std::uint32_t kSeed = 20261216;

// A jump is tried on every so many frames where one could start.
constexpr std::size_t kTapEvery = 2;
// An arrow's hold is turned over for a few frames on every so many frames.
constexpr std::size_t kToggleEvery = 4;

// How much nearer to the marker's centre a touch on the same frame must be to be followed.
constexpr float kDeeper = 0.01f;

constexpr int kMoves[] = {-32, -24, -16, -12, -8, -6, -4, -3, -2, -1, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32};

// The keys of frame t - 1 (none before the first frame).
std::uint8_t keysBefore(const Frames& keys, std::size_t t) { return t > 0 ? keys[t - 1] : 0; }

// Every change at the edge at frame t, where the keys in `bits` change (all of the keys
// that change there, or one of them): the edge moved later or earlier (up to the next
// or the last change of those keys), the holds that begin there dropped, and frames cut
// out before it (a few, or back to the edge before).
template <typename Try>
bool changesAt(const Frames& keys, std::size_t t, unsigned bits, const Try& tryChange) {
    const std::size_t n = keys.size();
    const auto was = static_cast<std::uint8_t>(keysBefore(keys, t) & bits);
    const auto now = static_cast<std::uint8_t>(keys[t] & bits);
    const auto with = [&](std::uint8_t k, std::uint8_t part) { return static_cast<std::uint8_t>((k & ~bits) | part); };
    for (int d : kMoves) {
        Change c{keys, t};
        if (d > 0) {
            // Frames t .. t+d-1 keep the keys as they were, up to the next change of them.
            for (std::size_t f = t; f < std::min(n, t + static_cast<std::size_t>(d)) && (keys[f] & bits) == now; ++f)
                c.keys[f] = with(c.keys[f], was);
        } else {
            if (static_cast<std::size_t>(-d) > t) continue;
            c.from = t - static_cast<std::size_t>(-d);
            for (std::size_t f = t; f-- > c.from;) {
                if ((keys[f] & bits) != was) {
                    c.from = f + 1;
                    break;
                }
                c.keys[f] = with(c.keys[f], now);
            }
        }
        if (tryChange(c)) return true;
    }
    // Every key as frame t holds them, from d frames earlier (over any edges between), or
    // every key as frame t - 1 held them, on for d frames more.
    if (bits == ((keys[t] ^ keysBefore(keys, t)) & kAllKeys))
        for (int d : kMoves) {
            Change c{keys, t};
            if (d > 0) {
                for (std::size_t f = t; f < std::min(n, t + static_cast<std::size_t>(d)); ++f) c.keys[f] = keysBefore(keys, t);
            } else {
                if (static_cast<std::size_t>(-d) > t) continue;
                c.from = t - static_cast<std::size_t>(-d);
                for (std::size_t f = c.from; f < t; ++f) c.keys[f] = keys[t];
            }
            if (c.keys != keys && tryChange(c)) return true;
        }
    // The holds that begin here dropped.
    if (const std::uint8_t pressed = now & ~was) {
        Change c{keys, t};
        for (std::size_t f = t; f < n && (c.keys[f] & pressed); ++f)
            c.keys[f] = static_cast<std::uint8_t>(c.keys[f] & ~pressed);
        if (tryChange(c)) return true;
    }
    // The holds that end here joined to the next holds of the same keys (their releases
    // and the presses after them dropped), or held on to the end.
    if (const std::uint8_t released = was & ~now) {
        Change c{keys, t};
        for (std::size_t f = t; f < n && (keys[f] & released) == 0; ++f)
            c.keys[f] = static_cast<std::uint8_t>(c.keys[f] | released);
        if (tryChange(c)) return true;
    }
    // Frames cut out just before the edge: a few, or all back to the edge before.
    std::size_t last = t;
    while (last > 0 && keys[last - 1] == keysBefore(keys, t)) --last;
    for (std::size_t d : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{6},
                          std::size_t{8}, std::size_t{12}, std::size_t{16}, t - last}) {
        if (d == 0 || d > t) continue;
        Change c{keys, t - d};
        c.keys.erase(c.keys.begin() + static_cast<std::ptrdiff_t>(c.from), c.keys.begin() + static_cast<std::ptrdiff_t>(t));
        if (tryChange(c)) return true;
    }
    return false;
}

}  // namespace

Refiner::Refiner(const GameState& origin, SoundStatus music) : origin_(origin), music_(music) {}

GameState Refiner::stateAfter(const Route& route) {
    play(route, -1);
    return game_.state;
}

long Refiner::touchFrame(const Route& route, long limit) { return play(route, limit); }

long Refiner::play(const Route& route, long limit) {
    game_.state = origin_;
    long frame = 0;
    for (const Step& s : route) {
        const FrameInput in = holding(s.keys, music_);
        for (int f = 0; f < s.frames; ++f) {
            if (limit >= 0 && frame >= limit) return -1;
            game_.stepWithoutBystanders(in);
            ++frame;
            ++simulated_;
            if (limit >= 0 && game_.state.levelComplete) return frame;
        }
    }
    return -1;
}

long Refiner::playFrom(const Frames& keys, std::size_t from, long limit) {
    game_.state = starts_[from];
    long frame = static_cast<long>(from);
    std::uint8_t held = 0xff;
    FrameInput in;
    for (;;) {
        if (frame >= limit) return -1;
        // Past its last frame, the line holds its last keys on.
        const std::uint8_t k = static_cast<std::size_t>(frame) < keys.size() ? keys[static_cast<std::size_t>(frame)]
                                                                             : keys.back();
        if (k != held) {
            in = holding(k, music_);
            held = k;
        }
        game_.stepWithoutBystanders(in);
        ++frame;
        ++simulated_;
        if (game_.state.levelComplete) return frame;
    }
}

void Refiner::cache(const Frames& keys) {
    starts_.clear();
    game_.state = origin_;
    for (std::uint8_t k : keys) {
        starts_.push_back(game_.state);
        game_.stepWithoutBystanders(holding(k, music_));
    }
}

// The edges of a route: the frames where keys change (the first frame's, if it holds any).
std::vector<std::size_t> edgesOf(const Frames& keys) {
    std::vector<std::size_t> edges;
    for (std::size_t t = 0; t < keys.size(); ++t)
        if ((keys[t] ^ keysBefore(keys, t)) & kAllKeys) edges.push_back(t);
    return edges;
}

bool Refiner::descend(Frames& keys, long& best, float& depth, long candidates, const Better& better, bool answers) {
    bool anyShorter = false;
    const auto tryChange = [&](Change& c) {
        if (tried_ >= candidates || c.keys.empty()) return tried_ >= candidates;
        ++tried_;
        const long touch = playFrom(c.keys, std::min(c.from, keys.size() - 1), best + 1);
        if (touch < 0 || touch > best) return false;
        // On the same frame, only deeper into the marker's reach: followed on, not an
        // answer (from there a shorter one is often a frame away).
        const float d = touchDepth();
        if (touch == best && !(d < depth - kDeeper)) return false;
        c.keys.resize(static_cast<std::size_t>(touch), c.keys.back());
        if (touch < best) {
            if (answers && better && !better(routeOfFrames(c.keys), touch)) return false;
            anyShorter = true;
        }
        best = touch;
        depth = d;
        keys = c.keys;
        cache(keys);
        return true;
    };
    bool moved = true;
    while (moved && tried_ < candidates) {
        moved = false;
        std::size_t t = 0;
        while (t < keys.size() && tried_ < candidates) {
            bool kept = false;
            const unsigned changed = (keys[t] ^ keysBefore(keys, t)) & kAllKeys;
            // Every key that changes here together, then each alone (where there are two).
            for (unsigned bits : {changed, changed & kLeft, changed & kRight, changed & kSpace, changed & kAction}) {
                if (bits == 0 || (bits != changed && (changed & (changed - 1)) == 0)) continue;
                kept = changesAt(keys, t, bits, tryChange);
                if (kept || tried_ >= candidates) break;
            }
            // A jump where none was: Space tapped on a frame where it would start one.
            const Player& p = starts_[t].player;
            if (!kept && t % kTapEvery == 0 && !(keys[t] & kSpace) && p.jumpFrames == 0 && !p.jumping) {
                Change c{keys, t};
                c.keys[t] = static_cast<std::uint8_t>(c.keys[t] | kSpace);
                kept = tryChange(c);
            }
            // An arrow pressed or let go for a few frames (a step aside, a brake in the air).
            if (!kept && t % kToggleEvery == 0)
                for (unsigned bit : {kLeft, kRight})
                    for (std::size_t d : {std::size_t{2}, std::size_t{6}}) {
                        if (kept || tried_ >= candidates) break;
                        Change c{keys, t};
                        for (std::size_t f = t; f < std::min(keys.size(), t + d); ++f)
                            c.keys[f] = static_cast<std::uint8_t>(c.keys[f] ^ bit);
                        kept = tryChange(c);
                    }
            if (kept) {
                moved = true;
                t = t > 16 ? t - 16 : 0;
            } else {
                ++t;
            }
        }
    }
    return anyShorter;
}

bool Refiner::start(const Route& route, std::vector<std::uint8_t>& keys, long& touch, float& depth) {
    keys = framesOfRoute(tidy(route));
    if (keys.empty()) return false;
    starts_.assign(1, origin_);
    touch = playFrom(keys, 0, static_cast<long>(keys.size()) + 1);
    if (touch < 0) return false;
    depth = touchDepth();
    keys.resize(static_cast<std::size_t>(touch));
    cache(keys);
    return true;
}

Route Refiner::shorten(const Route& route, long changes, const Better& better) {
    Frames keys;
    long best = 0;
    float depth = 0;
    if (!start(route, keys, best, depth)) return route;
    if (descend(keys, best, depth, tried_ + changes, better, true)) ++kept_;
    return routeOfFrames(keys);
}

Route Refiner::shake(const Route& route, long changes, const Better& better) {
    Frames answer;
    long answerTouch = 0;
    float depth = 0;
    if (!start(route, answer, answerTouch, depth)) return route;
    const long limit = tried_ + changes;
    std::mt19937 random(kSeed);
    while (tried_ < limit) {
        // From the shortest route, a few changes made at random edges whatever they cost.
        Frames kicked = answer;
        for (int k = 0; k < kKicks; ++k) {
            const std::vector<std::size_t> edges = edgesOf(kicked);
            if (edges.empty()) break;
            const std::size_t t = edges[random() % edges.size()];
            const unsigned changed = (kicked[t] ^ keysBefore(kicked, t)) & kAllKeys;
            std::vector<Frames> options;
            changesAt(kicked, t, changed, [&](Change& c) {
                if (!c.keys.empty()) options.push_back(c.keys);
                return false;
            });
            if (!options.empty()) kicked = options[random() % options.size()];
        }
        ++tried_;
        starts_.assign(1, origin_);
        long touch = playFrom(kicked, 0, answerTouch + kKickSlack);
        if (touch < 0) continue;
        float d = touchDepth();
        kicked.resize(static_cast<std::size_t>(touch), kicked.back());
        cache(kicked);
        // The descent from there, kept where it ends shorter than the shortest.
        descend(kicked, touch, d, std::min(limit, tried_ + kKickBudget), better, false);
        if (touch >= answerTouch) continue;
        if (better && !better(routeOfFrames(kicked), touch)) continue;
        ++kept_;
        answer = kicked;
        answerTouch = touch;
    }
    return routeOfFrames(answer);
}

float Refiner::touchDepth() const {
    const GameState& g = game_.state;
    return centreDistance(g.player.x, g.player.y, g.goalMarker.x, g.goalMarker.y);
}

}  // namespace quill::levels
