// Solver.cpp — best-first search over held-key macro-steps of the real Game.
//
// One scratch copy of the level's starting Game does all the simulating, stepped from
// FrameInputs that hold the macro-step's keys. Each kept state is stored as a copy of the
// game's GameState, written back into the scratch game before its successors are tried.
// The final script is then replayed in a fresh Simulation, independently of the search.
#include "levels/Solver.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <queue>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "game/Keys.h"
#include "platform/scripted/Simulation.h"

namespace quill::levels {
namespace {

// A float as a whole number for a message or a cell index, held within +-10^9 (a level
// file may place an actor billions of pixels away; converting that to int directly is
// undefined behaviour). Found by running the sanitized solver on fuzzed level files.
int wholeNumber(double v) {
    constexpr double kLimit = 1e9;
    return static_cast<int>(v > kLimit ? kLimit : v > -kLimit ? v : -kLimit);
}

// Held keys of one macro-step, as bits.
constexpr unsigned kLeft = 1, kRight = 2, kSpace = 4, kAction = 8;
constexpr int kKeyOf[] = {key::Left, key::Right, key::Space, key::X};

constexpr float kUnreached = 1e6f;     // a cell the distance map cannot reach
constexpr long kFinishLimit = 1000;    // frames allowed from the goal touch to the next level
constexpr float kClimbCost = 96;       // one tile up, in walking pixels
constexpr float kFallCost = 16;        // one tile down

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The merging key: two states with the same key are treated as one.
std::uint64_t mix(std::uint64_t h, std::int64_t v) {
    h ^= static_cast<std::uint64_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

std::int64_t bin(float v, float size) {
    if (!std::isfinite(v)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::lround(static_cast<double>(v) / size));
}

std::uint64_t stateKey(const GameState& g) {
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
    if (g.goalMarker.itemUsed) {
        // Where the revealed marker rests; while it falls, only that it falls (else every
        // moment of its fall would multiply Vodiv's states).
        const bool resting = g.goalMarker.vy == 0;
        h = mix(h, resting ? bin(g.goalMarker.x, 4) : -1);
        h = mix(h, resting ? bin(g.goalMarker.y, 4) : -1);
    }
    h = mix(h, g.levelComplete ? 1 : 0);
    return h;
}

// --- the estimate of frames still needed -----------------------------------------------

// Walking distances in pixels over the room's open tiles, from a set of target tiles.
struct DistanceMap {
    std::array<float, kTileCount> d{};
};

bool openTile(const std::bitset<kTileCount>& solid, int c, int r) {
    return c >= 0 && c < kGridColumns && r >= 0 && r < kGridRows && !solid[TileMap::index(c, r)];
}

float tileCentreDistance(int c, int r, float px, float py) {
    const float dx = static_cast<float>(c * kTileSize + kTileSize / 2) - px;
    const float dy = static_cast<float>(r * kTileSize + kTileSize / 2) - py;
    return std::sqrt(dx * dx + dy * dy);
}

// Open tiles whose centre lies within `reach` of (tx, ty) start at their distance beyond
// `reach`; the rest is a shortest walk through open tiles (diagonals only past two open
// sides, as a 24 px body cannot squeeze through a corner).
DistanceMap distancesTo(const std::bitset<kTileCount>& solid, float tx, float ty, float reach) {
    DistanceMap m;
    m.d.fill(kUnreached);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    for (int c = 0; c < kGridColumns; ++c)
        for (int r = 0; r < kGridRows; ++r) {
            if (!openTile(solid, c, r)) continue;
            const float d = tileCentreDistance(c, r, tx, ty);
            if (d < reach + 23) {  // the body can stand off-centre in its tile
                const float start = std::max(0.0f, d - reach - 23);
                m.d[TileMap::index(c, r)] = start;
                open.push({start, TileMap::index(c, r)});
            }
        }
    // A step's cost in walking pixels: climbing is dear (only a jump from a floor lifts
    // Vodiv, and it takes most of a second), falling is cheap. The search runs from the
    // targets outwards, so Vodiv's step is from the neighbour to the tile taken.
    const auto stepCost = [](int dc, int dr) {
        const float across = dc != 0 ? float(kTileSize) : 0.0f;
        const float climb = dr > 0 ? kClimbCost : dr < 0 ? kFallCost : 0.0f;
        return across + climb;
    };
    while (!open.empty()) {
        const auto [d, i] = open.top();
        open.pop();
        if (d > m.d[i]) continue;
        const int c = i / kGridRows, r = i % kGridRows;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((dc == 0 && dr == 0) || !openTile(solid, c + dc, r + dr)) continue;
                if (dc != 0 && dr != 0 &&
                    (!openTile(solid, c + dc, r) || !openTile(solid, c, r + dr)))
                    continue;
                const float nd = d + stepCost(dc, dr);
                const int j = TileMap::index(c + dc, r + dr);
                if (nd < m.d[j]) {
                    m.d[j] = nd;
                    open.push({nd, j});
                }
            }
    }
    return m;
}

// The walking distance from an actor's cell at (x, y) to the map's targets.
float walkFrom(const DistanceMap& m, const std::bitset<kTileCount>& solid, float x, float y) {
    const float cx = x + kCentreOffset, cy = y + kCentreOffset;
    const int c0 = wholeNumber(std::floor(cx / kTileSize));
    const int r0 = wholeNumber(std::floor(cy / kTileSize));
    float best = kUnreached;
    for (int c = c0 - 1; c <= c0 + 1; ++c)
        for (int r = r0 - 1; r <= r0 + 1; ++r)
            if (openTile(solid, c, r))
                best = std::min(best, m.d[TileMap::index(c, r)] + tileCentreDistance(c, r, cx, cy));
    return best;
}

// The tile that a turning item opens when its turn completes: the one under its centre.
std::bitset<kTileCount> layoutAfterUse(std::bitset<kTileCount> solid, const Prop& item) {
    int column = 0, row = 0;
    if (item.type == kTurningItem && tileUnderCentre(item.x, item.y, column, row))
        solid[TileMap::index(column, row)] = false;
    return solid;
}

// Distance maps for one layout of solid tiles and one place of the unused item.
struct Estimates {
    std::bitset<kTileCount> solid;
    bool itemUsed = false;
    float itemX = 0, itemY = 0;
    std::bitset<kTileCount> solidAfterUse;
    DistanceMap toItem;        // before use: to the item's reach
    DistanceMap toGoal;        // over the layout as it is (after use) or will be (before)
    float itemToGoal = 0;      // from the item's reach to the goal marker's
};

class Estimator {
public:
    const Estimates& forState(const GameState& g) {
        std::bitset<kTileCount> solid;
        for (int i = 0; i < kTileCount; ++i) solid[i] = g.tileMap.tiles[i].solid;
        const bool used = g.goalMarker.itemUsed;
        const float ix = used ? 0 : std::round(g.actionItem.x);
        const float iy = used ? 0 : std::round(g.actionItem.y);
        for (const auto& e : cache_)
            if (e->itemUsed == used && e->itemX == ix && e->itemY == iy && e->solid == solid)
                return *e;
        auto e = std::make_unique<Estimates>();
        e->solid = solid;
        e->itemUsed = used;
        e->itemX = ix;
        e->itemY = iy;
        e->solidAfterUse = used ? solid : layoutAfterUse(solid, g.actionItem);
        TileMap after = g.tileMap;
        for (int i = 0; i < kTileCount; ++i) after.tiles[i].solid = e->solidAfterUse[i];
        const GoalMarker goal = restingPlace(g.goalMarker, after);
        e->toGoal = distancesTo(e->solidAfterUse, goal.x + kCentreOffset, goal.y + kCentreOffset,
                                kGoalReach);
        float best = kUnreached;
        if (!used) {
            e->toItem = distancesTo(solid, g.actionItem.x + kCentreOffset,
                                    g.actionItem.y + kCentreOffset, kNear);
            for (int i = 0; i < kTileCount; ++i)
                if (e->toItem.d[i] == 0) best = std::min(best, e->toGoal.d[i]);
        }
        e->itemToGoal = best;
        cache_.push_back(std::move(e));
        return *cache_.back();
    }

private:
    std::vector<std::unique_ptr<Estimates>> cache_;
};

int turnsLeft(const GameState& g) {
    if (g.actionItem.type != kTurningItem) return 1;
    const float angle = g.actionItem.sprite.angle;
    const int done = angle == 0 ? 0 : static_cast<int>(std::lround((360.0f - angle) / kTurnStep));
    return std::max(1, kTurnFrames - done);
}

// Frames still needed, estimated (not a strict lower bound: falls are faster than walks).
// Before the item is used: into its reach, the turn, then on to the goal marker, and
// never less than the way to the goal from here, so that using the item never makes a
// state look worse than it was.
float estimate(const GameState& g, Estimator& estimator) {
    if (g.levelComplete) return std::max(0, kFadeFrames - g.fadeAlpha / kFadeStep);
    const Estimates& e = estimator.forState(g);
    const Player& p = g.player;
    const float toGoal = walkFrom(e.toGoal, e.solidAfterUse, p.x, p.y);
    if (!g.goalMarker.itemUsed) {
        const float viaItem = walkFrom(e.toItem, e.solid, p.x, p.y) + e.itemToGoal;
        return std::max(viaItem, toGoal) / Player::kTopSpeed + static_cast<float>(turnsLeft(g)) +
               kFadeFrames;
    }
    return toGoal / Player::kTopSpeed + kFadeFrames;
}

// --- the search ------------------------------------------------------------------------

struct Node {
    std::int32_t parent = -1;
    std::uint8_t keys = 0;
    std::uint8_t frames = 0;  // frames of this macro-step (fewer if the goal was touched)
    std::int32_t g = 0;       // frames from the level's start
};

struct OpenEntry {
    float f;
    std::int32_t g;
    std::int32_t id;
    bool operator<(const OpenEntry& o) const {
        if (f != o.f) return f > o.f;  // smallest f first
        return g < o.g;                // then the deepest
    }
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

}  // namespace

long replayLevel(const Script& script, int level, const AssetPaths& paths, long frameLimit) {
    SimOptions options;
    options.paths = paths;
    options.startLevel = level;
    options.maxFrames = frameLimit;
    Simulation sim(options);
    long leftAt = -1;
    sim.run(script, [&](const Simulation& s) {
        if (leftAt < 0 && levelLeft(s.state(), level)) leftAt = s.frames();
    });
    return leftAt;
}

// One best-first search with the given weight and bound.
static SolveResult searchLevel(int level, const SolveOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    SolveResult result;
    result.level = level;
    result.closestToItem = result.closestToGoal = std::numeric_limits<float>::infinity();

    SimOptions simOptions;
    simOptions.paths = options.paths;
    simOptions.startLevel = level;
    const Simulation start(simOptions);
    Game game = start.game;
    // Nothing pauses the game in a search, so the music plays on as it was started.
    const SoundStatus music = start.music();
    const int macro = std::clamp(options.macroFrames, 1, 255);

    const int itemType = game.state.actionItem.type;
    if (itemType < 0 || itemType >= kWorkingItemTypes) {
        result.exhausted = true;
        result.reason = "the action item has type " + std::to_string(itemType) +
                        ", which does nothing when used (only types 0, 1 and 2 act), so the "
                        "goal marker is never revealed";
        result.seconds = secondsSince(started);
        return result;
    }

    Estimator estimator;
    std::vector<Node> nodes;
    std::vector<std::unique_ptr<GameState>> snapshots;
    std::unordered_set<std::uint64_t> seen;
    std::priority_queue<OpenEntry> open;

    nodes.push_back(Node{});
    snapshots.push_back(std::make_unique<GameState>(game.state));
    seen.insert(stateKey(game.state));
    result.states = 1;
    open.push({options.weight * estimate(game.state, estimator), 0, 0});

    std::int32_t goalNode = -1;
    bool boundReached = false;
    while (!open.empty()) {
        const OpenEntry top = open.top();
        open.pop();
        // A state whose step touched the goal is the answer once it is taken.
        if (snapshots[top.id]->levelComplete) {
            goalNode = top.id;
            break;
        }
        if (result.states >= options.maxStates ||
            ((result.expanded & 63) == 0 && secondsSince(started) > options.maxSeconds)) {
            boundReached = true;
            break;
        }
        ++result.expanded;
        const std::unique_ptr<GameState> snapshot = std::move(snapshots[top.id]);
        const Node parent = nodes[top.id];
        const bool itemUsed = snapshot->goalMarker.itemUsed;
        const float itemDistance = centreDistance(snapshot->player.x, snapshot->player.y,
                                                  snapshot->actionItem.x, snapshot->actionItem.y);
        // X is offered only where it could act within this step.
        const bool offerAction = !itemUsed && itemDistance < kNear + 2 * Player::kTopSpeed * macro + 8;
        for (unsigned keys = 0; keys < 16; ++keys) {
            if ((keys & kLeft) && (keys & kRight)) continue;  // the same as neither
            if ((keys & kAction) && !offerAction) continue;
            game.state = *snapshot;
            const FrameInput input = holding(keys, music);
            int frames = 0;
            while (frames < macro) {
                game.step(input);
                ++frames;
                const GameState& g = game.state;
                if (!g.goalMarker.itemUsed) {
                    result.closestToItem = std::min(
                        result.closestToItem,
                        centreDistance(g.player.x, g.player.y, g.actionItem.x, g.actionItem.y));
                } else {
                    result.itemEverUsed = true;
                    result.closestToGoal = std::min(
                        result.closestToGoal,
                        centreDistance(g.player.x, g.player.y, g.goalMarker.x, g.goalMarker.y));
                }
                if (g.levelComplete) break;
            }
            const std::uint64_t key = stateKey(game.state);
            if (!seen.insert(key).second) continue;
            const std::int32_t gFrames = parent.g + frames;
            result.deepestFrames = std::max<long>(result.deepestFrames, gFrames);
            nodes.push_back(Node{top.id, static_cast<std::uint8_t>(keys),
                                 static_cast<std::uint8_t>(frames), gFrames});
            snapshots.push_back(std::make_unique<GameState>(game.state));
            ++result.states;
            const float f = static_cast<float>(gFrames) +
                            options.weight * estimate(game.state, estimator);
            open.push({f, gFrames, static_cast<std::int32_t>(nodes.size() - 1)});
        }
    }

    result.seconds = secondsSince(started);
    if (goalNode < 0) {
        result.exhausted = !boundReached;
        std::ostringstream why;
        if (boundReached)
            why << "the search bound was reached (" << result.states << " states, "
                << static_cast<int>(result.seconds + 0.5) << " s) before a way through was found; ";
        else
            why << "every reachable state was explored and none finishes the level; ";
        if (!result.itemEverUsed) {
            why << "Vodiv never got within reach of the action item (closest centre distance "
                << wholeNumber(result.closestToItem) << " px, reach is under " << wholeNumber(kNear) << ")";
        } else {
            const GoalMarker landing = restingPlace(game.state.goalMarker, game.state.tileMap);
            why << "the item was used, but Vodiv never touched the goal marker (closest centre "
                << "distance " << wholeNumber(result.closestToGoal)
                << " px, touching is under " << wholeNumber(kGoalReach)
                << "; the marker comes to rest near ("
                << wholeNumber(landing.x) << ", " << wholeNumber(landing.y)
                << "))";
        }
        result.reason = why.str();
        return result;
    }

    // The line of play, then the fade into the next level with the keys left as they are.
    std::vector<std::pair<unsigned, int>> steps;
    for (std::int32_t id = goalNode; id > 0; id = nodes[id].parent)
        steps.push_back({nodes[id].keys, nodes[id].frames});
    std::reverse(steps.begin(), steps.end());
    game.state = *snapshots[goalNode];
    const FrameInput fadeInput = holding(nodes[goalNode].keys, music);
    int fade = 0;
    while (!levelLeft(game.state, level) && fade < kFinishLimit) {
        game.step(fadeInput);
        ++fade;
    }
    if (!steps.empty()) steps.back().second += fade;
    result.frames = nodes[goalNode].g + fade;
    result.script = scriptOf(steps);
    result.solved = true;
    result.verified = replayLevel(result.script, level, options.paths, result.frames + 10) ==
                      result.frames;
    if (!result.verified) {
        result.solved = false;
        result.reason = "internal error: the script found does not finish the level on replay";
    }
    result.seconds = secondsSince(started);
    return result;
}

SolveResult solveLevel(int level, const SolveOptions& options) {
    SolveResult first = searchLevel(level, options);
    if (!first.solved || options.weight <= 1.0f || options.refineStates <= 0) return first;
    // A second, more patient pass looks for a shorter line; the first answer stands if
    // it finds none in its smaller bound.
    SolveOptions patient = options;
    patient.weight = 1.0f;
    patient.maxStates = std::min(options.maxStates, options.refineStates);
    patient.maxSeconds = std::max(1.0, options.maxSeconds - first.seconds);
    SolveResult second = searchLevel(level, patient);
    SolveResult& best = second.solved && second.frames < first.frames ? second : first;
    best.states = first.states + second.states;
    best.expanded = first.expanded + second.expanded;
    best.deepestFrames = std::max(first.deepestFrames, second.deepestFrames);
    best.seconds = first.seconds + second.seconds;
    return best;
}

std::string describe(const SolveResult& r) {
    std::ostringstream out;
    out << "level " << r.level << ": ";
    if (r.solved) out << "finished in " << r.frames << " frames";
    else out << "cannot be finished: " << r.reason;
    out << " (explored " << r.states << " states, " << r.expanded << " expanded, lines of play up to "
        << r.deepestFrames << " frames, in ";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
    out << seconds << " s)";
    return out.str();
}

}  // namespace quill::levels
