// Search.cpp — the best-first search: its states in chunks, its open list, the batches
// simulated on the crew's threads and merged in order, the grains from coarse to exact.
#include "levels/Search.h"

#include <algorithm>
#include <cmath>

#include "game/Rules.h"
#include "levels/Crew.h"
#include "levels/Estimate.h"

namespace quill::levels {

struct Search::Node {
    SearchState state;
    std::uint64_t hood = 0;     // its neighbourhood at the grain it was kept at
    std::int32_t parent = -1;
    std::int32_t g = 0;         // frames from the level's start
    float h = 0;                // the estimate of the frames still needed
    std::uint8_t keys = 0;      // the macro-step into it
    std::uint8_t frames = 0;
    bool expanded = false;
};

// One successor as a thread leaves it for the merge.
struct Search::Successor {
    SearchState state;
    std::int16_t opened = -1;   // the tile the valve opened in this step, if it did
    std::uint8_t keys = 0;
    std::uint8_t frames = 0;
    bool made = false;
};

// One task: a node's successors for one horizontal choice (and X or not); the first
// without Space, the second with it (when Space makes a difference within the step).
struct Search::Task {
    std::int32_t node = 0;
    unsigned keys = 0;
    int stepped = 0;  // frames simulated
    Successor out[2];
};

namespace {

// A batch of states expanded at a time: the same batches with any number of threads.
constexpr int kBatch = 8;
constexpr std::uint32_t kNoLayout = 0xffffffffu;

// The tile of `after` that is open where `before`'s is solid (the valve's), or -1.
int openedTile(const TileMap& before, const TileMap& after) {
    for (int i = 0; i < kTileCount; ++i)
        if (before.tiles[static_cast<std::size_t>(i)].solid && !after.tiles[static_cast<std::size_t>(i)].solid) return i;
    return -1;
}

}  // namespace

Search::Search(const GameState& origin, SoundStatus music, int macroFrames, int threads, const ReachMap* reach)
    : origin_(origin), music_(music), macro_(std::clamp(macroFrames, 1, 255)), threads_(std::max(threads, 1)),
      crew_(std::make_unique<Crew>(threads_ - 1)), nodes_(std::make_unique<Chunked<Node>>()) {
    Game game;
    game.state = origin_;
    games_.assign(static_cast<std::size_t>(threads_), game);
    gameLayouts_.assign(static_cast<std::size_t>(threads_), kNoLayout);
    layouts_.idOf(origin_.tileMap);
    estimator_ = std::make_unique<Estimator>(origin_, layouts_, reach);
    tasks_.reserve(kBatch * 6);
    begin(kCoarsestGrain);
}

Search::~Search() = default;

void Search::useReach(const ReachMap* reach) { estimator_->useReach(reach); }

void Search::begin(int grain) {
    grain_ = grain;
    nodes_->clear();
    hoods_.clear();
    open_.clear();
    best_ = -1;
    Node first;
    first.state = SearchState::of(origin_, 0);
    first.hood = neighbourhood(first.state, grain_);
    first.h = estimator_->estimate(first.state);
    nodes_->push(first);
    ++statesKept_;
    bool fresh = false;
    hoods_.find(first.hood, 0, fresh);
    open_.push_back({weight_ * first.h, 0, 0});
}

void Search::expand(Game& game, std::uint32_t& gameLayout, Task& task) const {
    const Node& node = (*nodes_)[static_cast<std::size_t>(task.node)];
    const std::uint32_t layout = node.state.layout;
    node.state.into(game.state);
    if (gameLayout != layout) {
        game.state.tileMap = layouts_[layout];
        gameLayout = layout;
    }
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
    const auto leave = [&](Successor& out, unsigned keys) {
        out.state = SearchState::of(game.state, layout);
        out.opened = -1;
        if (!node.state.itemUsed && game.state.goalMarker.itemUsed) {
            const int opened = openedTile(layouts_[layout], game.state.tileMap);
            if (opened >= 0) {
                out.opened = static_cast<std::int16_t>(opened);
                gameLayout = kNoLayout;  // this game's tiles are no longer the layout's
            }
        }
        out.keys = static_cast<std::uint8_t>(keys);
        out.frames = static_cast<std::uint8_t>(frames);
        out.made = true;
    };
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
        game.stepWithoutBystanders(plain);
        ++frames;
        if (game.state.levelComplete) break;
    }
    task.stepped = frames;
    leave(task.out[0], task.keys);
    task.out[1].made = false;
    if (partedAt < 0) return;
    game.state = parted;
    gameLayout = kNoLayout;
    frames = partedAt;
    while (frames < macro_) {
        game.stepWithoutBystanders(jump);
        ++frames;
        ++task.stepped;
        if (game.state.levelComplete) break;
    }
    leave(task.out[1], task.keys | kSpace);
}

void Search::merge(const Successor& s, std::int32_t parent) {
    const Node& from = (*nodes_)[static_cast<std::size_t>(parent)];
    SearchState state = s.state;
    std::uint32_t layout = from.state.layout;
    if (s.opened >= 0) {
        // The layout with the valve's tile open, known once for each layout and tile.
        bool fresh = false;
        std::int32_t& known = openedLayouts_.find(static_cast<std::uint64_t>(layout) * kTileCount + static_cast<std::uint64_t>(s.opened) + 1, 0, fresh);
        if (fresh) {
            TileMap map = layouts_[layout];
            map.tiles[static_cast<std::size_t>(s.opened)].solid = false;
            known = static_cast<std::int32_t>(layouts_.idOf(map));
        }
        layout = static_cast<std::uint32_t>(known);
    }
    state.layout = static_cast<std::uint16_t>(layout);
    const std::int32_t g = from.g + s.frames;
    const std::uint64_t hood = neighbourhood(state, grain_);
    bool fresh = false;
    std::int32_t& holder = hoods_.find(hood, static_cast<std::int32_t>(nodes_->size()), fresh);
    if (!fresh && (*nodes_)[static_cast<std::size_t>(holder)].g <= g) return;
    const float h = estimator_->estimate(state);
    if (std::isinf(h)) return;  // proven never to finish the level: not kept
    const auto id = static_cast<std::int32_t>(nodes_->size());
    holder = id;
    Node node;
    node.state = state;
    node.hood = hood;
    node.parent = parent;
    node.g = g;
    node.h = h;
    node.keys = s.keys;
    node.frames = s.frames;
    nodes_->push(node);
    ++statesKept_;
    if (state.levelComplete && (best_ < 0 || g < (*nodes_)[static_cast<std::size_t>(best_)].g)) best_ = id;
    open_.push_back({static_cast<float>(g) + weight_ * node.h, g, id});
    std::push_heap(open_.begin(), open_.end(), std::less<OpenEntry>{});
}

bool Search::pop(OpenEntry& top) {
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), std::less<OpenEntry>{});
        top = open_.back();
        open_.pop_back();
        const Node& node = (*nodes_)[static_cast<std::size_t>(top.id)];
        if (node.expanded) continue;
        bool fresh = false;
        if (hoods_.find(node.hood, top.id, fresh) != top.id) continue;  // a shorter line holds it since
        return true;
    }
    return false;
}

void Search::reweigh(float weight) {
    if (weight == weight_) return;
    weight_ = weight;
    for (OpenEntry& e : open_)
        e.f = static_cast<float>(e.g) + weight * (*nodes_)[static_cast<std::size_t>(e.id)].h;
    std::make_heap(open_.begin(), open_.end(), std::less<OpenEntry>{});
}

bool Search::round(long limitStates, bool stopAtGoal, bool& tookGoal) {
    batch_.clear();
    OpenEntry top{};
    while (static_cast<int>(batch_.size()) < kBatch && pop(top)) {
        Node& node = (*nodes_)[static_cast<std::size_t>(top.id)];
        if (node.state.levelComplete) {  // a line that touched the goal, taken
            node.expanded = true;
            tookGoal = true;
            if (stopAtGoal) break;
            continue;
        }
        if (best_ >= 0 && node.g >= (*nodes_)[static_cast<std::size_t>(best_)].g) continue;
        if (incumbent_ >= 0 && static_cast<float>(node.g) + share_ * (node.h - static_cast<float>(kFadeFrames)) >= static_cast<float>(incumbent_)) continue;
        batch_.push_back(top.id);
    }
    if (batch_.empty()) return tookGoal;
    tasks_.clear();
    for (std::int32_t id : batch_) {
        const SearchState& k = (*nodes_)[static_cast<std::size_t>(id)].state;
        // X is offered only where it could act within this step: within reach of the
        // unused item, give or take the most both can move in it.
        const float itemDistance = centreDistance(k.x, k.y, k.itemX, k.itemY);
        const bool offerAction = !k.itemUsed &&
            itemDistance < kNear + static_cast<float>(macro_) * (Player::kTopSpeed + 2 * kFallLimit);
        for (unsigned move : {0u, kLeft, kRight}) {
            tasks_.push_back(Task{id, move, 0, {}});
            if (offerAction) tasks_.push_back(Task{id, move | kAction, 0, {}});
        }
    }
    crew_->run(static_cast<int>(tasks_.size()), [&](int thread, int t) {
        expand(games_[static_cast<std::size_t>(thread)], gameLayouts_[static_cast<std::size_t>(thread)],
               tasks_[static_cast<std::size_t>(t)]);
    });
    // Merged in a fixed order: the batch's states, each one's choices, in turn.
    for (std::int32_t id : batch_) {
        (*nodes_)[static_cast<std::size_t>(id)].expanded = true;
        ++expanded_;
    }
    for (const Task& t : tasks_) {
        simulated_ += t.stepped;
        for (const Successor& s : t.out)
            if (s.made && statesKept_ < limitStates) merge(s, t.node);
    }
    return true;
}

Search::Stop Search::loop(long bound, long progressEvery, const std::function<bool(long)>& progress,
                          bool stopAtGoal, long until) {
    if (nextProgress_ == 0) nextProgress_ = progressEvery > 0 ? progressEvery : -1;
    for (;;) {
        if (statesKept_ >= bound || (until > 0 && statesKept_ >= until)) return Stop::Bound;
        bool tookGoal = false;
        const long limit = until > 0 ? std::min(bound, until) : bound;
        if (!round(limit, stopAtGoal, tookGoal)) {
            if (stopAtGoal && grain_ < kExactGrain) {
                begin(grain_ + 1);  // every neighbourhood searched: again, finer
                continue;
            }
            return Stop::Exhausted;
        }
        bool cancelled = false;
        while (nextProgress_ > 0 && statesKept_ >= nextProgress_) {
            nextProgress_ += progressEvery;
            if (progress && !progress(statesKept_)) cancelled = true;
        }
        if (cancelled) return Stop::Cancelled;
        if (tookGoal && stopAtGoal) return Stop::Goal;
    }
}

Search::Stop Search::untilGoal(float weight, long bound, long progressEvery, const std::function<bool(long)>& progress) {
    reweigh(weight);
    return loop(bound, progressEvery, progress, true, -1);
}

Search::Stop Search::shorter(float weight, long more, long bound, long progressEvery,
                             const std::function<bool(long)>& progress) {
    reweigh(weight);
    return loop(bound, progressEvery, progress, false, statesKept_ + more);
}

Route Search::bestRoute() const {
    Route route;
    for (std::int32_t id = best_; id > 0; id = (*nodes_)[static_cast<std::size_t>(id)].parent) {
        const Node& n = (*nodes_)[static_cast<std::size_t>(id)];
        route.push_back({n.keys, n.frames});
    }
    std::reverse(route.begin(), route.end());
    return route;
}

long Search::bestFrames() const { return best_ < 0 ? -1 : (*nodes_)[static_cast<std::size_t>(best_)].g; }

}  // namespace quill::levels
