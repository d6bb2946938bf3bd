// Session.cpp — the real game's recording, trace and replay.
#include "record/Session.h"

#include "sim/Trace.h"

#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quill {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) { stopSignal = signal; }

constexpr auto kWriteEvery = std::chrono::milliseconds(500);  // well within a second

}  // namespace

Session::~Session() {
    writeOut();
    if (trace_ != nullptr) std::fclose(trace_);
}

bool Session::open(const SessionOptions& options, const std::string& levelsPath, std::string& error) {
    if (!options.replay.empty()) {
        replayScript_ = loadScript(options.replay, error);
        if (!replayScript_) return false;
        if (const auto& header = replayScript_->recording) {
            if (!options.force && !recordingFitsLevels(*header, options.replay, levelsPath, error))
                return false;
            replayInput_.setStartupSeconds(header->startupSeconds);
        }
        // A plain script plays as `quillibrant-sim --screens` plays it: from the title, the
        // clock at 0 s.
        replayInput_.recordDraws(false);
        cursor_.emplace(*replayScript_);
    }
    if (!options.record.empty()) {
        recorder_ = std::make_unique<Recorder>();
        if (!recorder_->open(options.record, levelsSha256(levelsPath), error)) return false;
    }
    if (!options.trace.empty()) {
        errno = 0;
        trace_ = std::fopen(options.trace.c_str(), "w");
        if (trace_ == nullptr) {
            error = options.trace + ": cannot write the trace (" + std::strerror(errno) + ")";
            return false;
        }
        tracePath_ = options.trace;
        // Room for well over half a second of lines, so that the file is written only when
        // the session writes it out, in whole lines.
        std::setvbuf(trace_, nullptr, _IOFBF, std::size_t{1} << 20);
    }
    return true;
}

void Session::run(Game& game) {
    const bool writing = recorder_ || trace_;
    constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    void (*before[3])(int) = {SIG_DFL, SIG_DFL, SIG_DFL};
    if (writing)
        for (int i = 0; i < 3; ++i) before[i] = std::signal(kStopSignals[i], onStopSignal);
    lastWrite_ = std::chrono::steady_clock::now();

    game.startUp();
    while (!game.finished() && stopSignal == 0) {
        if (cursor_ && !cursor_->nextFrame(replayInput_)) break;
        game.step();
        if (trace_) {
            traceBuffer_.clear();
            appendTraceLine(traceBuffer_, framesShown_, game,
                            FrameOutput{soundsShown_, window_.status(SoundId::Music)});
            traceBuffer_ += '\n';
            std::fwrite(traceBuffer_.data(), 1, traceBuffer_.size(), trace_);
        }
        if (writing && std::chrono::steady_clock::now() - lastWrite_ >= kWriteEvery) writeOut();
    }
    writeOut();
    if (writing)
        for (int i = 0; i < 3; ++i) std::signal(kStopSignals[i], before[i]);

    if (stopSignal != 0) {
        // Written out: now end as the signal would have ended the game.
        const int s = stopSignal;
        std::signal(s, SIG_DFL);
        std::raise(s);
    }
}

void Session::writeOut() {
    lastWrite_ = std::chrono::steady_clock::now();
    if (recorder_) recorder_->flush();
    if (trace_ != nullptr && std::fflush(trace_) != 0 && !traceFailed_) {
        traceFailed_ = true;
        std::fprintf(stderr, "quillibrant: %s: cannot write the trace (%s)\n", tracePath_.c_str(),
                     std::strerror(errno));
    }
}

void Session::startClock() {
    window_.startClock();
    replayInput_.startClock();
}

bool Session::pollEvent(Event& event) {
    bool got = false;
    if (cursor_) {
        // The window's events still arrive (and keep it answering); of them only its close
        // reaches the game, in its turn after the replay's events.
        Event e;
        while (window_.pollEvent(e))
            if (e.type == EventType::Closed) replayInput_.arrive(e);
        got = replayInput_.pollEvent(event);
    } else {
        got = window_.pollEvent(event);
    }
    taken_ = got ? event : Event{};
    return got;
}

bool Session::isKeyHeld(int key) const {
    return cursor_ ? replayInput_.isKeyHeld(key) : window_.isKeyHeld(key);
}

float Session::clockSeconds() const {
    const float seconds = cursor_ ? replayInput_.clockSeconds() : window_.clockSeconds();
    clockReadings_.push_back(seconds);
    return seconds;
}

void Session::play(SoundId id) {
    soundsStarted_.push_back(id);
    window_.play(id);
}

void Session::display() {
    window_.display();
    if (cursor_) replayInput_.display();
    ++framesShown_;
    soundsShown_.swap(soundsStarted_);
    soundsStarted_.clear();
    if (recorder_) {
        std::bitset<key::Count> held;
        for (int k = 0; k < key::Count; ++k) held.set(static_cast<std::size_t>(k), isKeyHeld(k));
        recorder_->frame(taken_, held, clockReadings_);
    }
    taken_ = Event{};
    clockReadings_.clear();
}

}  // namespace quill
