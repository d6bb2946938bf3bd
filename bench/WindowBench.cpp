// WindowBench.cpp — the game in a real window (run it under Xvfb): frame pacing, start-up
// time and peak memory, each measured in a fresh process and printed as a table.
//
//   quill_bench_window [--seconds S] [--runs N] [--hold S] [--game PATH]
//
//   --seconds S   how long each frame-pacing run records (default 10)
//   --runs N      start-up runs of the game and of the bare window, taken in turn (default 5)
//   --hold S      how long each start-up process runs before its peak memory is read (default 3)
//   --game PATH   also read the peak memory of the game binary itself after --hold seconds
//   --busy N      processes that keep a core busy beside the game in the second pacing
//                 pass (default 1; 0 leaves that pass out)
//   --pacing-only measure the frame pacing only
//
// Frame pacing: the game in play (a Game on the SFML platform, as the game binary builds
// it), once with our display step and once with SFML's setFramerateLimit(120); the time
// each display step returns is recorded, and from those the mean rate, the 50th and 99th
// percentile and the longest interval, the intervals of 9 ms or more, the process's CPU
// use, and the 99th percentile of the game's own work between two display steps. The
// second pass does the same while --busy processes spin beside the game, as another
// program keeping a core busy would.
//
// Start-up: from just before the process is started (fork and exec) to just after its
// first frame was shown, for the game's title frame and for quill_bench_bare, the bare
// SFML window with the same settings, with the game's start-up split into its phases and
// calls. Peak memory: VmHWM of the same processes after --hold seconds (the game in play
// with its music). Run from the repository root: the game reads its assets from there.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "game/Game.h"
#include "game/Picture.h"
#include "toolkit/Assets.h"
#include "platform/sfml/DisplayCheck.h"
#include "platform/sfml/SfmlPlatform.h"

namespace {

using quill::bench::monotonicNanoseconds;

// The game in the SFML window, run frame by frame as the desktop game runs it
// (platform/sfml/Desktop.cpp), with the time each start-up call took and the times at
// which each display step began and returned.
class TimedGame {
public:
    std::vector<long long> entered, shown;  // when each display step began and returned
    bool recording = true;
    // How long each start-up call took, in the order made: "what=nanoseconds".
    std::vector<std::pair<std::string, long long>> startupCalls;

    explicit TimedGame(quill::SfmlPlatform& window) : window_(window) {}

    // Start-up in the desktop game's order.
    void startUp() {
        const quill::AssetPaths paths;
        window_.startClock();
        timed("window", [&] { window_.openWindow(quill::kWindowTitle); });
        timed("font", [&] { window_.loadFont(paths.font); });
        window_.setFrameRate(quill::kFrameRate);
        for (int id = 0; id < quill::kSoundCount; ++id) {
            const auto sound = static_cast<quill::SoundId>(id);
            timed(sound == quill::SoundId::Music ? "music" : "sound effects",
                  [&] { window_.loadSound(sound, paths.sound(id)); });
        }
        timed("sprite sheets", [&] { window_.loadImage(quill::ImageId::TileSheet, paths.sprites); });
        game_ = quill::Game(quill::readLevelNumbers(paths.levels));
        game_.startUp();
        timed("sprite sheets", [&] { window_.loadImage(quill::ImageId::ActorSheet, paths.sprites); });
    }

    // On into play at once, with the music, as a key on the title would.
    void skipScreens() { window_.play(game_.skipScreens(window_.music())); }

    // One frame: input, step, sounds, picture, display.
    void frame() {
        const quill::FrameOutput output = game_.step(window_.nextFrame());
        window_.play(output);
        quill::drawPicture(game_.state, output.view, picture_);
        // The first frame's drawing is where the glyphs are first rasterised.
        if (shown.empty() && recording) timed("first frame: drawing", [&] { window_.draw(picture_); });
        else window_.draw(picture_);
        const long long start = monotonicNanoseconds();
        if (recording) entered.push_back(start);
        window_.display();
        const long long end = monotonicNanoseconds();
        if (recording && shown.empty()) startupCalls.emplace_back("first frame: display", end - start);
        if (recording) shown.push_back(end);
    }

    bool finished() const { return game_.finished(); }

private:
    template <typename F>
    void timed(const char* what, F f) {
        const long long start = monotonicNanoseconds();
        f();
        startupCalls.emplace_back(what, monotonicNanoseconds() - start);
    }

    quill::SfmlPlatform& window_;
    quill::Game game_;
    quill::Picture picture_;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// --- the child processes ------------------------------------------------------------

// The game in play for `seconds` after one second of warm-up, with our pacing or SFML's.
int childPacing(bool libraryLimit, double seconds) {
    quill::SfmlPlatform sfml;
    sfml.useLibraryFrameLimit(libraryLimit);
    TimedGame game(sfml);
    TimedGame& platform = game;
    game.startUp();
    game.skipScreens();
    platform.recording = false;
    const long long warmUpEnd = monotonicNanoseconds() + 1'000'000'000LL;
    while (monotonicNanoseconds() < warmUpEnd) game.frame();
    platform.recording = true;
    const double cpuStart = cpuSeconds();
    const long long start = monotonicNanoseconds();
    const long long end = start + static_cast<long long>(seconds * 1e9);
    while (monotonicNanoseconds() < end && !game.finished()) game.frame();
    const double cpu = cpuSeconds() - cpuStart;
    const double wall = static_cast<double>(monotonicNanoseconds() - start) * 1e-9;
    std::printf("cpu_percent=%.1f\n", 100.0 * cpu / wall);
    for (std::size_t i = 0; i < platform.shown.size(); ++i)
        std::printf("entered=%lld\nshown=%lld\n", platform.entered[i], platform.shown[i]);
    return 0;
}

// The game from process start to its first title frame, then in play until `hold`
// seconds after that frame.
int childStart(double hold) {
    const long long mainEntered = monotonicNanoseconds();
    // The game's main asks whether the display opens before anything else (and keeps
    // that connection until it ends): one more connection to the X server than a bare
    // window makes.
    const quill::DisplayCheck display;
    if (const auto& problem = display.problem()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    const long long displayChecked = monotonicNanoseconds();
    quill::SfmlPlatform sfml;
    const long long platformBuilt = monotonicNanoseconds();
    TimedGame game(sfml);
    const TimedGame& platform = game;
    game.startUp();
    const long long startedUp = monotonicNanoseconds();
    game.frame();  // the first title frame
    const long long firstDisplay = platform.shown.front();
    // The sounds were decoded on a worker meanwhile: how long the game's first use of a
    // sound (after the title) would still have to wait for them, asked right now.
    const long long soundsAsked = monotonicNanoseconds();
    game.skipScreens();  // on into play, with the music
    const long long soundsWait = monotonicNanoseconds() - soundsAsked;
    game.recording = false;
    while (monotonicNanoseconds() - firstDisplay < static_cast<long long>(hold * 1e9)) game.frame();
    std::printf("first_display_ns=%lld\nhwm_kb=%ld\n", firstDisplay, quill::bench::peakResidentKb(0));
    quill::bench::printResidentSplit();
    std::printf("mark:main=%lld\nmark:platform=%lld\nmark:startup=%lld\n", mainEntered, platformBuilt,
                startedUp);
    for (const auto& [what, ns] : platform.startupCalls) std::printf("call:%s=%lld\n", what.c_str(), ns);
    std::printf("call:~sounds still decoding after the first frame=%lld\n", soundsWait);
    std::printf("call:display check=%lld\n", displayChecked - mainEntered);

    return 0;
}

// --- the parent ---------------------------------------------------------------------

// Processes that do nothing but keep a core busy, until stopBusy().
std::vector<pid_t> startBusy(int count) {
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        }
        if (pid > 0) pids.push_back(pid);
    }
    return pids;
}

void stopBusy(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) kill(pid, SIGKILL);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
}

struct ChildResult {
    long long startedAt = 0;  // just before fork
    bool ok = false;
    std::multimap<std::string, std::string> values;
};

ChildResult runChild(const std::vector<std::string>& args) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::fflush(stdout);
    char errPath[] = "/tmp/quill-bench-XXXXXX";
    const int errFd = mkstemp(errPath);
    result.startedAt = monotonicNanoseconds();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        if (errFd >= 0) dup2(errFd, 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t eol = out.find('\n', pos);
        if (eol == std::string::npos) eol = out.size();
        const std::string line = out.substr(pos, eol - pos);
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) result.values.emplace(line.substr(0, eq), line.substr(eq + 1));
        pos = eol + 1;
    }
    if (!result.ok) {
        std::fprintf(stderr, "quill_bench_window: %s %s failed (status %d):\n", args[0].c_str(),
                     args.size() > 2 ? args[2].c_str() : "", status);
        if (errFd >= 0) {
            lseek(errFd, 0, SEEK_SET);
            while ((n = read(errFd, buffer, sizeof buffer)) > 0) fwrite(buffer, 1, static_cast<std::size_t>(n), stderr);
        }
    }
    if (errFd >= 0) {
        close(errFd);
        unlink(errPath);
    }
    return result;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

struct Pacing {
    bool ok = false;
    double fps = 0, p99 = 0;
};

Pacing printPacing(const char* label, const ChildResult& r) {
    std::vector<long long> shown, entered;
    auto range = r.values.equal_range("shown");
    for (auto it = range.first; it != range.second; ++it) shown.push_back(std::atoll(it->second.c_str()));
    range = r.values.equal_range("entered");
    for (auto it = range.first; it != range.second; ++it) entered.push_back(std::atoll(it->second.c_str()));
    if (!r.ok || shown.size() < 3) {
        std::printf("  %-30s failed\n", label);
        return {};
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < shown.size(); ++i) intervals.push_back(static_cast<double>(shown[i] - shown[i - 1]) * 1e-6);
    std::sort(intervals.begin(), intervals.end());
    // The game's own work in a frame: from one display step's return to the next call.
    std::vector<double> work;
    for (std::size_t i = 1; i < shown.size() && i < entered.size(); ++i)
        work.push_back(static_cast<double>(entered[i] - shown[i - 1]) * 1e-6);
    std::sort(work.begin(), work.end());
    const double span = static_cast<double>(shown.back() - shown.front()) * 1e-9;
    const auto over9 = std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms >= 9.0; });
    const auto cpu = r.values.find("cpu_percent");
    std::printf("  %-30s %7zu %9.2f %8.3f %8.3f %8.3f %8ld %7s %9.3f\n", label, intervals.size(),
                static_cast<double>(intervals.size()) / span, percentile(intervals, 50),
                percentile(intervals, 99), intervals.back(), static_cast<long>(over9),
                cpu == r.values.end() ? "?" : cpu->second.c_str(), percentile(work, 99));
    return {true, static_cast<double>(intervals.size()) / span, percentile(intervals, 99)};
}

// The closing table's lines for one pacing run.
void pacingFigures(const std::string& name, const Pacing& ours, const Pacing& library) {
    using quill::bench::figure;
    using quill::bench::format;
    if (!ours.ok) return figure(name, "failed", "120.0 +- 0.2 fps, p99 < 9.0 ms");
    figure(name, format("%.2f fps", ours.fps) + ", p99 " + format("%.2f ms", ours.p99) +
                     (library.ok ? "  (SFML's limiter: " + format("%.2f fps", library.fps) + ", p99 " +
                                       format("%.2f ms)", library.p99)
                                 : ""),
           "120.0 +- 0.2 fps, p99 < 9.0 ms");
}

struct StartRun {
    double startMs = 0;
    double hwmMb = 0;
    std::map<std::string, double> callMs;  // start-up calls of the game, summed by kind
    std::map<std::string, double> residentMb;  // resident memory at the end, by kind
};

bool startRun(const std::vector<std::string>& args, StartRun& run) {
    const ChildResult r = runChild(args);
    const auto first = r.values.find("first_display_ns");
    const auto hwm = r.values.find("hwm_kb");
    if (!r.ok || first == r.values.end() || hwm == r.values.end()) return false;
    run.startMs = static_cast<double>(std::atoll(first->second.c_str()) - r.startedAt) * 1e-6;
    run.hwmMb = std::atof(hwm->second.c_str()) / 1024.0;
    run.callMs.clear();
    for (const auto& [key, value] : r.values)
        if (key.rfind("call:", 0) == 0) run.callMs[key.substr(5)] += std::atof(value.c_str()) * 1e-6;
    run.residentMb.clear();
    for (const auto& [key, value] : r.values)
        if (key.rfind("kb:", 0) == 0) run.residentMb[key.substr(3)] = std::atof(value.c_str()) / 1024.0;
    // The phases of the game's start-up, from the marks it printed.
    const auto mark = [&](const char* name) {
        const auto it = r.values.find(std::string("mark:") + name);
        return it == r.values.end() ? -1LL : std::atoll(it->second.c_str());
    };
    if (mark("main") > 0) {
        const long long shownAt = std::atoll(first->second.c_str());
        run.callMs["1 process start to main"] = static_cast<double>(mark("main") - r.startedAt) * 1e-6;
        run.callMs["2 display check, platform objects"] = static_cast<double>(mark("platform") - mark("main")) * 1e-6;
        run.callMs["3 startUp"] = static_cast<double>(mark("startup") - mark("platform")) * 1e-6;
        run.callMs["4 first title frame"] = static_cast<double>(shownAt - mark("startup")) * 1e-6;
    }
    return true;
}

// Peak memory of the game binary itself after `hold` seconds on its title screen.
double gameBinaryHwmMb(const std::string& path, double hold) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(static_cast<useconds_t>(hold * 1e6));
    const long kb = quill::bench::peakResidentKb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return static_cast<double>(kb) / 1024.0;
}

std::string siblingPath(const std::string& self, const std::string& name) {
    const std::size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "--child" && args[1] == "pacing")
        return childPacing(args[2] == "library", args.size() > 3 ? std::atof(args[3].c_str()) : 10);
    if (args.size() >= 2 && args[0] == "--child" && args[1] == "start")
        return childStart(args.size() > 2 ? std::atof(args[2].c_str()) : 3);

    double seconds = 10, hold = 3;
    int runs = 5, busy = 1;
    std::string gameBinary;
    bool pacingOnly = false;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (args[i] == "--pacing-only") {
            pacingOnly = true;
            --i;
        } else if (i + 1 >= args.size()) {
            std::fprintf(stderr, "quill_bench_window: '%s' needs a value\n", args[i].c_str());
            return 2;
        } else if (args[i] == "--seconds") seconds = std::atof(args[i + 1].c_str());
        else if (args[i] == "--runs") runs = std::max(1, std::atoi(args[i + 1].c_str()));
        else if (args[i] == "--hold") hold = std::atof(args[i + 1].c_str());
        else if (args[i] == "--busy") busy = std::max(0, std::atoi(args[i + 1].c_str()));
        else if (args[i] == "--game") gameBinary = args[i + 1];
        else {
            std::fprintf(stderr, "quill_bench_window: unknown option '%s'\n", args[i].c_str());
            return 2;
        }
    }
    char selfBuffer[4096];
    const ssize_t len = readlink("/proc/self/exe", selfBuffer, sizeof selfBuffer - 1);
    if (len <= 0) return 1;
    const std::string self(selfBuffer, static_cast<std::size_t>(len));
    const std::string bare = siblingPath(self, "quill_bench_bare");
    const std::string secondsArg = std::to_string(seconds), holdArg = std::to_string(hold);

    std::printf("Frame pacing: the game in play, %.0f s per run in a 640x384 window (frame intervals in ms)\n", seconds);
    std::printf("  %-30s %7s %9s %8s %8s %8s %8s %7s %9s\n", "", "frames", "mean fps", "p50", "p99", "max",
                ">=9ms", "cpu %", "work p99");
    const Pacing ours = printPacing("our display step", runChild({self, "--child", "pacing", "ours", secondsArg}));
    const Pacing library =
        printPacing("SFML setFramerateLimit", runChild({self, "--child", "pacing", "library", secondsArg}));
    pacingFigures("pacing, our display step", ours, library);
    if (busy > 0) {
        std::printf("  with %d other process%s keeping a core busy:\n", busy, busy == 1 ? "" : "es");
        const std::vector<pid_t> spinners = startBusy(busy);
        const Pacing oursBusy =
            printPacing("our display step, busy", runChild({self, "--child", "pacing", "ours", secondsArg}));
        const Pacing libraryBusy =
            printPacing("SFML setFramerateLimit, busy", runChild({self, "--child", "pacing", "library", secondsArg}));
        stopBusy(spinners);
        pacingFigures("pacing, a core kept busy", oursBusy, libraryBusy);
    }
    if (pacingOnly) return 0;

    std::vector<double> gameStart, bareStart, gameHwm, bareHwm;
    std::map<std::string, std::vector<double>> callMs, gameResident, bareResident;
    StartRun run;
    startRun({self, "--child", "start", holdArg}, run);  // warm-up: libraries and assets into the cache
    startRun({bare, holdArg}, run);
    for (int i = 0; i < runs; ++i) {
        if (startRun({self, "--child", "start", holdArg}, run)) {
            gameStart.push_back(run.startMs);
            gameHwm.push_back(run.hwmMb);
            for (const auto& [what, ms] : run.callMs) callMs[what].push_back(ms);
            for (const auto& [what, mb] : run.residentMb) gameResident[what].push_back(mb);
        }
        if (startRun({bare, holdArg}, run)) {
            bareStart.push_back(run.startMs);
            bareHwm.push_back(run.hwmMb);
            for (const auto& [what, mb] : run.residentMb) bareResident[what].push_back(mb);
        }
    }
    if (gameStart.empty() || bareStart.empty()) {
        std::printf("Start-up: failed\n");
        return 1;
    }
    const double gs = median(gameStart), bs = median(bareStart);
    std::printf("\nStart-up, process start to first displayed frame (median of %d runs each)\n", runs);
    std::printf("  game, first title frame    %8.1f ms   (runs:", gs);
    for (double v : gameStart) std::printf(" %.0f", v);
    std::printf(")\n  bare SFML window           %8.1f ms   (runs:", bs);
    for (double v : bareStart) std::printf(" %.0f", v);
    std::printf(")\n  ratio game / bare          %8.2f\n", gs / bs);
    quill::bench::figure("start-up to the first title frame / bare window",
                         quill::bench::format("%.0f", gs) + quill::bench::format(" / %.0f ms", bs) +
                             quill::bench::format(" = %.2f x", gs / bs),
                         "<= 1.10 x");
    std::printf("  of the game's start-up (medians):");
    for (const auto& [what, ms] : callMs) std::printf("  %s %.1f ms", what.c_str(), median(ms));
    std::printf("\n");

    const double gh = median(gameHwm), bh = median(bareHwm);
    std::printf("\nPeak memory (VmHWM), %.0f s after the first frame (median of %d runs each)\n", hold, runs);
    std::printf("  game, in play              %8.1f MB\n", gh);
    std::printf("  bare SFML window           %8.1f MB\n", bh);
    std::printf("  game - bare                %8.1f MB\n", gh - bh);
    quill::bench::figure("peak memory, game - bare window", quill::bench::format("%+.1f MB", gh - bh), "<= +20 MB");
    std::printf("  resident at the end, game / bare / game - bare:\n");
    for (const auto& [what, mb] : gameResident) {
        const double g = median(mb), b = median(bareResident[what]);
        std::printf("    %-24s %8.1f / %5.1f / %+5.1f MB\n", what.c_str(), g, b, g - b);
    }
    if (!gameBinary.empty())
        std::printf("  game binary, title screen  %8.1f MB   (%s)\n", gameBinaryHwmMb(gameBinary, hold),
                    gameBinary.c_str());
    return 0;
}
