// ServerBench.cpp — how many runs of the whole shipped game the server can play again a
// second: the run link of examples/whole-game.rec (as quillibrant-check --run-link makes
// it) handed to the server's verifier (server/RunReplay.h) again and again, on one
// thread and on every core it may use at once (taskset chooses them), each for a few
// seconds; the median of three rounds.
//
//   taskset -c 0,1 quill_bench_verify [SECONDS]     (run from the repository root)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "RunVariants.h"
#include "server/RunReplay.h"
#include "server/VerifierPool.h"

namespace {

constexpr int kRounds = 3;
constexpr double kGoalPerCore = 500;

// Verifications a second on `threads` threads at once, for `seconds`.
double rate(const std::string& link, const quill::LevelNumbers& levels, int threads, double seconds) {
    const std::string shippedSha = quill::levelsSha256(levels);
    std::atomic<long> done{0};
    std::atomic<bool> stop{false}, wrong{false};
    std::vector<std::thread> workers;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            while (!stop) {
                const quill::server::RunReplay r = quill::server::replayRun(link, levels, shippedSha);
                if (!r.wholeGame) wrong = true;
                ++done;
            }
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& w : workers) w.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (wrong) {
        std::fprintf(stderr, "quill_bench_verify: the whole-game run did not verify\n");
        std::exit(1);
    }
    return static_cast<double>(done) / elapsed;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2;
    const quill::LevelNumbers& levels = quill::testsupport::shippedLevels();
    const std::string link = quill::testsupport::wholeGameRun(levels, 0);
    const int cores = quill::server::availableCores();
    std::vector<double> one, all;
    for (int round = 0; round < kRounds; ++round) {
        one.push_back(rate(link, levels, 1, seconds));
        all.push_back(rate(link, levels, cores, seconds));
    }
    const double single = median(one), every = median(all);
    std::printf("Whole-game verifications (the server's verifier on examples/whole-game.rec's run link, %zu characters;\n"
                "median of %d rounds of %.1f s)\n",
                link.size(), kRounds, seconds);
    std::printf("  one thread:        %7.0f a second (%.2f ms each)\n", single, 1000 / single);
    std::printf("  %d threads at once: %7.0f a second (%.0f a core)\n", cores, every, every / cores);
    std::printf("figure|whole-game verifications a second, one core|%.0f|>= %.0f\n", single, kGoalPerCore);
    std::printf("figure|whole-game verifications a second, %d cores|%.0f|>= %.0f\n", cores, every, kGoalPerCore * cores);
    return 0;
}
