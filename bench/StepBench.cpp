// StepBench.cpp — what one frame of the game's simulation costs (Game::step: keys, rules,
// goal test, the seven actor updates; no picture is built), for a busy frame: Vodiv walking and jumping with the action key
// held, the gush item just used, its two pieces flying, the stranger pushed, the cat and
// the revealed goal marker falling. Also the tile query the updates lean on.
//
// Google Benchmark; run through bench/run.sh, which prints every figure.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "TileScan.h"
#include "game/Game.h"
#include "game/Keys.h"

namespace {

using quill::Game;

// Frames played from the busy moment in each iteration: every actor is still moving
// at the last of them.
constexpr int kBusyFrames = 32;

// A room of our own for the benchmark, so that its figures do not move when the game's
// levels change: a floor, a ledge, a pillar; the gush item (type 0) next to Vodiv, the
// stranger (type 0) beside it, the cat high up on the right.
const char* const kBenchLevel =
    "0 0 0  6 10  4 10  12 2\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "1 1 1 1 1 1 1 1 2 2 2 2 1 1 1 1 1 1 1 1\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1\n"
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

// A game at the busy moment, a copy of it to go back to, and the input of its frames.
struct BusyGame {
    Game game{quill::levelNumbers(kBenchLevel)};
    quill::FrameInput input;

    BusyGame() {
        game.startUp();
        input.music = quill::SoundStatus::Playing;
        game.skipScreens(quill::SoundStatus::Stopped);
        quill::GameState& s = game.state;
        // Vodiv on the floor within reach of the item, holding Right, Space and X.
        s.player.x = 96;
        s.player.y = 320;
        for (const int k : {quill::key::Right, quill::key::Space, quill::key::X}) input.held.add(k);
        // The goal marker starts in mid-air so that, once revealed, it falls.
        s.goalMarker.y = 100;
    }
};

// Plays the busy frames, starting over from the busy moment in every iteration. The
// copy back costs a little (see BM_RestoreBusyMoment) and is spread over the frames.
void BM_BusyFrame(benchmark::State& state) {
    const BusyGame start;
    Game game = start.game;
    for (auto _ : state) {
        game.state = start.game.state;
        for (int i = 0; i < kBusyFrames; ++i) benchmark::DoNotOptimize(game.step(start.input));
        benchmark::DoNotOptimize(game.state.player.x);
    }
    // Make sure the frames were busy: the item was used and the pieces fly.
    if (!game.state.goalMarker.itemUsed || !game.state.flyingPieces[0].visible)
        state.SkipWithError("the busy moment did not use the item");
    state.counters["per_frame"] = benchmark::Counter(
        kBusyFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BusyFrame);

// The copy back alone, to judge how much of BM_BusyFrame it is.
void BM_RestoreBusyMoment(benchmark::State& state) {
    const BusyGame start;
    Game game = start.game;
    for (auto _ : state) {
        game.state = start.game.state;
        benchmark::DoNotOptimize(game.state.player.x);
    }
}
BENCHMARK(BM_RestoreBusyMoment);

// The state hash that every trace line carries, at the busy moment.
void BM_StateHash(benchmark::State& state) {
    const BusyGame busy;
    for (auto _ : state) benchmark::DoNotOptimize(quill::stateHash(busy.game.state));
}
BENCHMARK(BM_StateHash);

// Random body boxes over the room and a margin around it (fixed seed).
std::vector<std::pair<float, float>> randomBoxes() {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> xs(-48, 688), ys(-48, 432);
    std::vector<std::pair<float, float>> boxes(4096);
    for (auto& b : boxes) b = {xs(random), ys(random)};
    return boxes;
}

template <bool kScan>
void BM_TouchesSolidTile(benchmark::State& state) {
    const BusyGame busy;
    const quill::TileMap& map = busy.game.state.tileMap;
    const auto boxes = randomBoxes();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& b = boxes[i++ & (boxes.size() - 1)];
        benchmark::DoNotOptimize(kScan ? quill::testsupport::touchesSolidTileScan(map, b.first, b.second)
                                       : map.touchesSolidTile(b.first, b.second));
    }
}
BENCHMARK_TEMPLATE(BM_TouchesSolidTile, false)->Name("BM_TouchesSolidTile");
BENCHMARK_TEMPLATE(BM_TouchesSolidTile, true)->Name("BM_TouchesSolidTileScan");

}  // namespace

BENCHMARK_MAIN();
