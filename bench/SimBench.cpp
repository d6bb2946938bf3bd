// SimBench.cpp — how fast the headless simulator replays a whole game, in frames per
// second and as a multiple of real time (120 frames per second).
//
//   quill_bench_sim [--sim PATH] [--screens] [SCRIPT]
//
// SCRIPT is an input script that plays the whole game (the README's whole-game
// example); without one, or when the file does not exist, a made-up script of 12,000
// frames of walking, jumping and using the item on level 1 is replayed instead. Each
// replay builds a fresh Simulation and is timed whole, level loading included; the
// median of several replays is printed, once without pictures (as the simulator and the
// solver run) and once building every frame's picture (as a window or a page does). With --sim, the
// simulator binary itself is also timed from start to exit, without and with --trace
// (written to /dev/null). --screens runs the title and intro first, as the whole-game
// script expects (quillibrant-sim --screens). Run from the repository root (assets are read from there).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "game/Frame.h"
#include "game/Keys.h"
#include "platform/scripted/Simulation.h"

namespace {

constexpr double kRealTimeFps = quill::kFrameRate;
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
        text += "release Left\nframes 20\n";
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
    bool finished = false;  // the game reached its end and quit
};

bool gScreens = false;  // run the title and intro first (--screens, as the whole-game script wants)

Replay replay(const quill::Script& script, bool pictures) {
    const auto start = std::chrono::steady_clock::now();
    quill::SimOptions options;
    options.screens = gScreens;
    quill::Simulation sim(options);
    quill::Picture picture;
    sim.run(script, [&](const quill::Simulation& s) {
        if (pictures) quill::drawPicture(s.state(), s.lastOutput().view, picture);
    });
    const auto end = std::chrono::steady_clock::now();
    return {sim.frames(), std::chrono::duration<double>(end - start).count(), sim.game.finished()};
}

// The simulator binary replaying the script, from fork to exit.
Replay replayBinary(const std::string& simulator, const std::string& script, bool trace) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        std::vector<const char*> argv{simulator.c_str()};
        if (trace) argv.push_back("--trace");
        if (gScreens) argv.push_back("--screens");
        argv.push_back(script.c_str());
        argv.push_back(nullptr);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "quill_bench_sim: " << simulator << " failed on " << script << '\n';
        std::exit(1);
    }
    return {0, std::chrono::duration<double>(end - start).count()};
}

// Times `run` (which returns the frames it replayed, or 0 for `frames`) several times.
// Returns the multiple of real time.
double measure(const char* label, long frames, const std::function<Replay()>& run) {
    std::vector<double> seconds;
    double total = 0;
    run();  // warm-up
    while (static_cast<int>(seconds.size()) < kMinReplays || total < kMinSecondsPerSetting) {
        const Replay r = run();
        if (r.frames != 0) frames = r.frames;
        seconds.push_back(r.seconds);
        total += r.seconds;
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double fps = static_cast<double>(frames) / median;
    std::printf("  %-32s %8ld frames  %8.2f ms  %10.0f frames/s  %7.0f x real time  (%.2f us/frame)\n",
                label, frames, median * 1e3, fps, fps / kRealTimeFps, median * 1e6 / static_cast<double>(frames));
    return fps / kRealTimeFps;
}

// One line for bench/run.sh's closing table.
void figure(const char* name, double timesRealTime, const char* goal) {
    quill::bench::figure(name, quill::bench::format("%.0f x real time", timesRealTime), goal);
}

}  // namespace

int main(int argc, char** argv) {
    std::string simulator, scriptPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sim" && i + 1 < argc) simulator = argv[++i];
        else if (arg == "--screens") gScreens = true;
        else scriptPath = arg;
    }
    quill::Script script;
    std::string source = "a made-up script (" + scriptPath + " not found)";
    if (!scriptPath.empty() && std::ifstream(scriptPath).good()) {
        std::string error;
        auto loaded = quill::loadScript(scriptPath, error);
        if (!loaded) {
            std::cerr << "quill_bench_sim: " << error << '\n';
            return 2;
        }
        script = *loaded;
        source = scriptPath;
    } else {
        script = syntheticScript();
        scriptPath = "/tmp/quill-bench-script-" + std::to_string(getpid()) + ".txt";
        std::ofstream(scriptPath) << quill::formatScript(script);
    }
    std::printf("Simulator: replaying %s%s, median of at least %d replays\n", source.c_str(),
                gScreens ? " --screens" : "", kMinReplays);
    const Replay whole = replay(script, false);
    const long frames = whole.frames;
    std::printf("  %ld frames, %s\n", frames,
                whole.finished ? "the game played to its end" : "the game did not reach its end");
    measure("in process, no pictures", frames, [&] { return replay(script, false); });
    measure("in process, every picture built", frames, [&] { return replay(script, true); });
    if (!simulator.empty()) {
        figure("quillibrant-sim, whole game, no trace",
               measure("quillibrant-sim, whole process", frames,
                       [&] { return replayBinary(simulator, scriptPath, false); }),
               ">= 3000 x");
        figure("quillibrant-sim --trace, whole game",
               measure("quillibrant-sim --trace", frames, [&] { return replayBinary(simulator, scriptPath, true); }),
               ">= 2000 x");
    }
    if (source != scriptPath) std::remove(scriptPath.c_str());
    return 0;
}
