// Desktop.cpp — see Desktop.h.
#include "platform/sfml/Desktop.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sfml/BestRun.h"
#include "world/FileText.h"

namespace quill {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) { stopSignal = signal; }

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr auto kWriteEvery = std::chrono::milliseconds(500);  // well within a second

// The player's input: the window's events, at most one taken a frame.
class WindowInput final : public InputSource {
public:
    explicit WindowInput(SfmlPlatform& window) : window_(window) {}
    bool next(SoundStatus, FrameInput& input) override {
        input = window_.nextFrame();
        return true;
    }

private:
    SfmlPlatform& window_;
};

// A replay in the window: the player's events still arrive (and keep the window
// answering); of them only a close reaches the game, in its turn after the replay's.
class WindowReplay final : public InputSource {
public:
    WindowReplay(SfmlPlatform& window, ReplayInput& replay) : window_(window), replay_(replay) {}
    bool next(SoundStatus music, FrameInput& input) override {
        window_.pumpEvents();
        for (Event e; window_.takeEvent(e);)
            if (e.type == EventType::Closed) replay_.arrive(e);
        return replay_.next(music, input);
    }

private:
    SfmlPlatform& window_;
    ReplayInput& replay_;
};

// While the game runs, the stop signals only ask it to stop; afterwards they are as before.
class StopSignals {
public:
    explicit StopSignals(bool catchThem) : caught_(catchThem) {
        if (caught_)
            for (int i = 0; i < 3; ++i) before_[i] = std::signal(kStopSignals[i], onStopSignal);
    }
    ~StopSignals() {
        if (caught_)
            for (int i = 0; i < 3; ++i) std::signal(kStopSignals[i], before_[i]);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    bool caught_;
    void (*before_[3])(int) = {nullptr, nullptr, nullptr};
};

// Keeps the racer's run when it beats the best on these levels, and says so.
void keepBest(Racing& racing) {
    const std::optional<Run> best = racing.newBest();
    if (!best) return;
    std::string error;
    if (saveBestRun(*best, error))
        std::printf("quillibrant: a new best run on these levels, %s, kept in %s\n",
                    framesAndSeconds(runTime(*best)).c_str(), bestRunPath(best->header.levelsSha256).c_str());
    else
        std::fprintf(stderr, "quillibrant: %s\n", error.c_str());
}

}  // namespace

// The trace file: each frame's line written into a buffer large enough for well over half
// a second of lines, so that the file is written only when the game writes it out, in
// whole lines.
class DesktopGame::TraceFile final : public TraceSink {
public:
    TraceFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {
        std::setvbuf(file_, nullptr, _IOFBF, std::size_t{1} << 20);
    }
    ~TraceFile() override { std::fclose(file_); }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void lineAdded() override {
        std::fwrite(lines.data(), 1, lines.size(), file_);
        lines.clear();
    }
    void flush() {
        if (std::fflush(file_) != 0 && !failed_) {
            failed_ = true;
            std::fprintf(stderr, "quillibrant: %s: cannot write the trace (%s)\n", path_.c_str(), std::strerror(errno));
        }
    }

private:
    std::FILE* file_;
    std::string path_;
    bool failed_ = false;
};

DesktopGame::DesktopGame() = default;
DesktopGame::~DesktopGame() { writeOut(); }

bool DesktopGame::open(const DesktopFiles& files, const std::string& levelsName, const LevelNumbers& levels,
                       int startLevel, std::string& error) {
    levels_ = levels;
    startLevel_ = startLevel == 0 ? 1 : startLevel;
    if (!files.replay.empty()) {
        // A plain script plays as `quillibrant-sim --screens` plays it: from the title, the
        // clock at 0 s.
        std::optional<ReplayPlan> plan = readReplay(files.replay, levelsName, levels, startLevel, files.force ? Force::Yes : Force::No, error);
        if (!plan) return false;
        startLevel_ = plan->startLevel;
        replay_ = std::move(plan->script);
    }
    if (!files.record.empty()) {
        recorder_ = std::make_unique<Recorder>();
        if (!recorder_->open(files.record, levelsSha256(levels), startLevel_, error)) return false;
    }
    if (!files.trace.empty()) {
        // A FIFO with no reader would hold the game before its window opens: only a
        // regular file (or a device such as /dev/null) is written.
        std::error_code ec;
        const auto type = std::filesystem::status(files.trace, ec).type();
        if (!ec && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::character) {
            error = files.trace + ": cannot write the trace (" +
                    whyNotRegularFile(files.trace).value_or("not a regular file") + ")";
            return false;
        }
        errno = 0;
        std::FILE* file = std::fopen(files.trace.c_str(), "w");
        if (file == nullptr) {
            error = files.trace + ": cannot write the trace (" + std::strerror(errno) + ")";
            return false;
        }
        trace_ = std::make_unique<TraceFile>(file, files.trace);
    }
    return true;
}

void DesktopGame::writeOut() {
    lastWrite_ = std::chrono::steady_clock::now();
    if (recorder_) recorder_->flush();
    if (trace_) trace_->flush();
}

void DesktopGame::attach(FrameRunner& runner, InputSource& live) {
    if (replay_) runner.replay(std::move(*replay_));
    else runner.setInput(&live);
    replay_.reset();
    runner.record(recorder_.get());
    runner.trace(trace_.get());
    lastWrite_ = std::chrono::steady_clock::now();
}

void DesktopGame::frameShown() {
    if ((recorder_ || trace_) && std::chrono::steady_clock::now() - lastWrite_ >= kWriteEvery) writeOut();
}

void DesktopGame::run(SfmlPlatform& window, const AssetPaths& paths, RacingOptions racing) {
    FrameRunner runner(window);
    runner.start(paths, GameStart{levels_, startLevel_, true});
    WindowInput live(window);
    attach(runner, live);
    std::optional<WindowReplay> replay;
    if (ReplayInput* replayed = runner.replayInput()) runner.setInput(&replay.emplace(window, *replayed));
    runner.race(std::move(racing));
    // A recording's header says the speed it was made at: that speed it keeps.
    if (recorder_) recorder_->setSpeed(window.speed());
    window.fixSpeed(recorder_ != nullptr);
    {
        const StopSignals signals(recorder_ || trace_);
        while (stopSignal == 0) {
            if (window.settingsOpen()) {
                // The game takes no step while the player is in the settings.
                window.showSettings(runner.picture());
                continue;
            }
            runner.racing()->noteSpeed(window.speed());
            if (!runner.runFrame()) break;
            window.frameDone(runner.state());
            window.draw(runner.picture());
            window.display();
            keepBest(*runner.racing());
            frameShown();
        }
        writeOut();
    }
    if (stopSignal != 0) {
        // Written out: now end as the signal would have ended the game.
        const int s = stopSignal;
        std::signal(s, SIG_DFL);
        std::raise(s);
    }
}

}  // namespace quill
