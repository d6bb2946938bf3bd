// quillibrant-soak — plays the headless game for a long time on seeded random input and
// checks the game's invariants after every frame; prints the figures, exits 1 on any
// broken invariant. Run from the repository root (it reads assets/level1.txt).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "Soak.h"
#include "cli/CommandLine.h"
#include "world/LevelFile.h"

namespace {

const char* const kHead =
    "usage: quillibrant-soak [options]\n"
    "Plays the headless game on seeded random input (keys, window events, closes) and\n"
    "checks after every frame: finite numbers, Vodiv and the props in the room, the fade\n"
    "and level number in range, the room's solid tiles; samples the memory in use.\n";

}  // namespace

int main(int argc, char** argv) {
    quill::soak::Options o;
    const char* const frames = "a whole number of frames";
    quill::cli::CommandLine cli("quillibrant-soak", kHead);
    cli.whole("--frames", "N", "a whole number of frames from 1", "frames to play in all (default 1000000)",
              1, 1e12, o.frames)
        .whole("--seed", "S", "a whole number", "seed of the random input (default 1)", 0, 1e15, o.seed)
        .text("--levels", "FILE", "the level file (default assets/level1.txt)", o.levels)
        .number("--scrambled", "SHARE", "a share from 0 to 1",
                "share of runs on a scrambled copy of the levels (default 0.4)", 0, 1, o.scrambledShare)
        .number("--assist", "SHARE", "a share from 0 to 1",
                "share of runs in which Vodiv is carried to the item and the\n"
                "goal now and then, so levels end (default 0.5)",
                0, 1, o.assistShare)
        .text("--scratch", "FILE", "where the scrambled level file is written (default: temp)",
              o.scratchFile)
        .whole("--rss-every", "N", frames, "frames between memory samples (default 10000)", 0, 1e12,
               o.rssEvery)
        .whole("--rss-warmup", "N", frames,
               "memory growth is counted from the first sample after N frames\n(default 50000)", 0, 1e12,
               o.rssWarmupFrames)
        .whole("--max-rss-growth", "KIB", "a whole number of KiB", "growth that fails the soak (default 4096)",
               0, 1e12, o.maxRssGrowthKiB);
    if (const auto status = cli.parse(argc, argv)) return *status;
    if (std::string problem; !quill::readLevelText(o.levels, problem))
        return cli.cannotRead(o.levels, "level file", problem);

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
