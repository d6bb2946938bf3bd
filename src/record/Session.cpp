// Session.cpp — the real game's recording, trace and replay.
#include "record/Session.h"

#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/Trace.h"

namespace quill {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) { stopSignal = signal; }

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr auto kWriteEvery = std::chrono::milliseconds(500);  // well within a second

}  // namespace

Session::~Session() {
    writeOut();
    if (trace_ != nullptr) std::fclose(trace_);
}

bool Session::open(const SessionOptions& options, const std::string& levelsName, const LevelNumbers& levels,
                   int startLevel, std::string& error) {
    if (!options.replay.empty()) {
        replayScript_ = loadScript(options.replay, error);
        if (!replayScript_) return false;
        if (const auto& header = replayScript_->recording) {
            if (!options.force && !recordingFitsLevels(*header, options.replay, levelsName, levels, error))
                return false;
            if (startLevel != 0 && startLevel != header->startLevel) {
                error = options.replay + ": a recording begins on the level it was made on (" +
                        std::to_string(header->startLevel) + "); --start-level does not go with it";
                return false;
            }
            startLevel = header->startLevel;
            replayInput_.setClock(header->startupSeconds);
        }
        // A plain script plays as `quillibrant-sim --screens` plays it: from the title, the
        // clock at 0 s.
        cursor_.emplace(*replayScript_);
    }
    startLevel_ = startLevel == 0 ? 1 : startLevel;
    if (!options.record.empty()) {
        recorder_ = std::make_unique<Recorder>();
        if (!recorder_->open(options.record, levelsSha256(levels), startLevel_, error)) return false;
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

void Session::begin() {
    signalsCaught_ = recorder_ || trace_;
    if (signalsCaught_)
        for (int i = 0; i < 3; ++i) signalsBefore_[i] = std::signal(kStopSignals[i], onStopSignal);
    lastWrite_ = std::chrono::steady_clock::now();
}

void Session::run(Game& game, FrontEnd& frontEnd) {
    begin();
    FrameInput input;
    while (!game.finished() && stopSignal == 0 && nextInput(frontEnd, input)) {
        const FrameOutput output = game.step(input);
        frontEnd.show(input, output, game.state);
        frameShown(input, output, game.state, frontEnd.music());
    }
    end();
}

void Session::end() {
    writeOut();
    if (signalsCaught_)
        for (int i = 0; i < 3; ++i) std::signal(kStopSignals[i], signalsBefore_[i]);
    signalsCaught_ = false;
    if (stopSignal != 0) {
        // Written out: now end as the signal would have ended the game.
        const int s = stopSignal;
        std::signal(s, SIG_DFL);
        std::raise(s);
    }
}

bool Session::nextInput(FrontEnd& frontEnd, FrameInput& input) {
    if (!cursor_) {
        input = frontEnd.nextFrame();
        return true;
    }
    // The player's events still arrive (and keep the window answering); of them only a
    // close reaches the game, in its turn after the replay's events.
    playerEvents_.clear();
    frontEnd.takeEvents(playerEvents_);
    for (const Event& e : playerEvents_)
        if (e.type == EventType::Closed) replayInput_.arrive(e);
    if (!cursor_->nextFrame(replayInput_)) return false;
    input = replayInput_.nextFrame(frontEnd.music());
    return true;
}

void Session::frameShown(const FrameInput& input, const FrameOutput& output, const GameState& state,
                         SoundStatus music) {
    ++framesShown_;
    if (recorder_) recorder_->frame(input, output.readClock);
    if (trace_) {
        traceBuffer_.clear();
        appendTraceLine(traceBuffer_, framesShown_, state, output, music);
        traceBuffer_ += '\n';
        std::fwrite(traceBuffer_.data(), 1, traceBuffer_.size(), trace_);
    }
    if ((recorder_ || trace_) && std::chrono::steady_clock::now() - lastWrite_ >= kWriteEvery) writeOut();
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

}  // namespace quill
