// SimBench.cpp — how fast the headless simulator replays a whole game, in frames per
// second and as a multiple of real time (120 frames per second).
//
//   quill_bench_sim [SCRIPT]
//
// SCRIPT is an input script that plays the whole game (the README's whole-game
// example); without one, or when the file does not exist, a made-up script of 12,000
// frames of walking, jumping and using the item on level 1 is replayed instead. Each
// replay builds a fresh Simulation, as quillibrant-sim does, and is timed whole; the
// median of several replays is printed, once with the drawing recorded (as the simulator
// does for its trace) and once without (as the solver runs it). Run from the repository
// root (the game's assets are read relative to it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/Keys.h"
#include "sim/Simulation.h"

namespace {

constexpr double kRealTimeFps = 120.0;
constexpr double kMinSecondsPerSetting = 1.5;
constexpr int kMinReplays = 5;

// 100 seconds of play: walk right, jump, use the item, walk back, now and then a pause.
quill::Script syntheticScript() {
    std::string text;
    for (int round = 0; round < 40; ++round) {
        text += "press Right\nframes 90\npress Space\nframes 30\nrelease Space\n";
        text += "press X\nframes 40\nrelease X Right\npress Left\nframes 90\n";
        text += round % 8 == 7 ? "event lostfocus\nframes 20\nevent mousepress\nframes 10\n"
                               : "frames 30\n";
        text += "release Left\nframes 10\n";
    }
    std::istringstream in(text);
    std::string error;
    auto script = quill::parseScript(in, "synthetic", error);
    if (!script) {
        std::cerr << "quill_bench_sim: " << error << '\n';
        std::exit(2);
    }
    return *script;
}

struct Replay {
    long frames = 0;
    double seconds = 0;
};

Replay replay(const quill::Script& script, bool recordDraws) {
    const auto start = std::chrono::steady_clock::now();
    quill::Simulation sim(quill::SimOptions{});
    sim.platform.recordDraws(recordDraws);
    sim.run(script);
    const auto end = std::chrono::steady_clock::now();
    return {sim.frames(), std::chrono::duration<double>(end - start).count()};
}

void measure(const char* label, const quill::Script& script, bool recordDraws) {
    std::vector<double> seconds;
    long frames = 0;
    double total = 0;
    replay(script, recordDraws);  // warm-up
    while (static_cast<int>(seconds.size()) < kMinReplays || total < kMinSecondsPerSetting) {
        const Replay r = replay(script, recordDraws);
        frames = r.frames;
        seconds.push_back(r.seconds);
        total += r.seconds;
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double fps = static_cast<double>(frames) / median;
    std::printf("%-34s %8ld frames  %8.2f ms  %10.0f frames/s  %7.0f x real time  (%.2f us/frame)\n",
                label, frames, median * 1e3, fps, fps / kRealTimeFps, median * 1e6 / frames);
}

}  // namespace

int main(int argc, char** argv) {
    quill::Script script;
    std::string source = "synthetic 12,000-frame script";
    if (argc > 1 && std::ifstream(argv[1]).good()) {
        std::string error;
        auto loaded = quill::loadScript(argv[1], error);
        if (!loaded) {
            std::cerr << "quill_bench_sim: " << error << '\n';
            return 2;
        }
        script = *loaded;
        source = argv[1];
    } else {
        script = syntheticScript();
    }
    std::printf("replaying: %s (median of at least %d replays)\n", source.c_str(), kMinReplays);
    measure("simulator (drawing recorded)", script, true);
    measure("simulator (drawing not recorded)", script, false);
    return 0;
}
