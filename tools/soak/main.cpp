// quillibrant-soak — plays the headless game for a long time on seeded random input and
// checks the game's invariants after every frame; prints the figures, exits 1 on any
// broken invariant. Run from the repository root (it reads assets/level1.txt).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "Soak.h"
#include "cli/Args.h"

namespace {

const char* const kUsage =
    "usage: quillibrant-soak [options]\n"
    "Plays the headless game on seeded random input (keys, window events, closes) and\n"
    "checks after every frame: finite numbers, Vodiv and the props in the room, the fade\n"
    "and level number in range, the room's solid tiles; samples the memory in use.\n"
    "\n"
    "  --frames N            frames to play in all (default 1000000)\n"
    "  --seed S              seed of the random input (default 1)\n"
    "  --levels FILE         the level file (default assets/level1.txt)\n"
    "  --scrambled SHARE     share of runs on a scrambled copy of the levels (default 0.4)\n"
    "  --assist SHARE        share of runs in which Vodiv is carried to the item and the\n"
    "                        goal now and then, so levels end (default 0.5)\n"
    "  --scratch FILE        where the scrambled level file is written (default: temp)\n"
    "  --rss-every N         frames between memory samples (default 10000)\n"
    "  --rss-warmup N        memory growth is counted from the first sample after N frames\n"
    "                        (default 50000)\n"
    "  --max-rss-growth KIB  growth that fails the soak (default 4096)\n"
    "  --help                this text\n";

bool parseNumber(const char* text, double low, double high, double& out) {
    const auto v = quill::numberArg(text, low, high);
    if (v) out = *v;
    return v.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    quill::soak::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) {
            std::cerr << "quillibrant-soak: unknown option or missing value '" << arg
                      << "' (see --help)\n";
            return 2;
        }
        const char* value = argv[++i];
        double v = 0;
        const auto number = [&](double low, double high) {
            if (parseNumber(value, low, high, v)) return true;
            std::cerr << "quillibrant-soak: bad value '" << value << "' for " << arg << '\n';
            return false;
        };
        if (arg == "--frames") {
            if (!number(1, 1e12)) return 2;
            o.frames = static_cast<long>(v);
        } else if (arg == "--seed") {
            if (!number(0, 1e15)) return 2;
            o.seed = static_cast<std::uint64_t>(v);
        } else if (arg == "--levels") {
            o.levels = value;
        } else if (arg == "--scrambled") {
            if (!number(0, 1)) return 2;
            o.scrambledShare = v;
        } else if (arg == "--assist") {
            if (!number(0, 1)) return 2;
            o.assistShare = v;
        } else if (arg == "--scratch") {
            o.scratchFile = value;
        } else if (arg == "--rss-every") {
            if (!number(0, 1e12)) return 2;
            o.rssEvery = static_cast<long>(v);
        } else if (arg == "--rss-warmup") {
            if (!number(0, 1e12)) return 2;
            o.rssWarmupFrames = static_cast<long>(v);
        } else if (arg == "--max-rss-growth") {
            if (!number(0, 1e12)) return 2;
            o.maxRssGrowthKiB = static_cast<long>(v);
        } else {
            std::cerr << "quillibrant-soak: unknown option '" << arg << "' (see --help)\n";
            return 2;
        }
    }
    {
        std::FILE* f = std::fopen(o.levels.c_str(), "r");
        if (!f) {
            std::cerr << "quillibrant-soak: " << o.levels << ":0: cannot open the level file\n";
            return 2;
        }
        std::fclose(f);
    }

    const quill::soak::Report r = quill::soak::run(o);
    std::printf("soak: seed %llu, %ld frames in %.1f s (%.0f frames/s)\n",
                static_cast<unsigned long long>(o.seed), r.frames, r.seconds,
                r.seconds > 0 ? static_cast<double>(r.frames) / r.seconds : 0.0);
    std::printf("runs %ld (%ld on scrambled levels): %ld closed, %ld quit from the ending\n",
                r.runs, r.scrambledRuns, r.closes, r.endingQuits);
    std::printf("levels completed %ld, games finished %ld, key changes %ld, window events %ld\n",
                r.levelsCompleted, r.gamesFinished, r.keyChanges, r.eventsSent);
    std::printf("memory (RSS): first %ld KiB, after warm-up %ld KiB, peak %ld KiB, last %ld KiB\n",
                r.rssFirstKiB, r.rssWarmKiB, r.rssPeakKiB, r.rssLastKiB);
    if (r.failureCount == 0) {
        std::printf("every invariant held on every frame\n");
        return 0;
    }
    std::printf("%ld broken invariants; the first %zu:\n", r.failureCount, r.failures.size());
    for (const std::string& f : r.failures) std::printf("  %s\n", f.c_str());
    return 1;
}
