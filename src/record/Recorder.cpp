// Recorder.cpp — the recording writer.
#include "record/Recorder.h"

#include <cerrno>
#include <cstring>

#include "game/Game.h"
#include "record/Sha256.h"
#include "world/LevelFile.h"

namespace quill {
namespace {

// Whether two readings of the clock lead the screens to different decisions.
bool sameScreenDecisions(float a, float b) {
    for (const float limit : {kTitleEndSeconds, kIntroEndSeconds})
        if ((a >= limit) != (b >= limit)) return false;
    return true;
}

}  // namespace

Recorder::~Recorder() {
    flush();
    if (file_ != nullptr) std::fclose(file_);
}

bool Recorder::open(const std::string& path, const std::string& levelsSha256, int startLevel,
                    std::string& error) {
    errno = 0;
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        error = path + ": cannot write the recording (" + std::strerror(errno) + ")";
        return false;
    }
    path_ = path;
    header_.levelsSha256 = levelsSha256;
    header_.startLevel = startLevel;
    return true;
}

void Recorder::keepInMemory(const std::string& levelsSha256, int startLevel) {
    header_.levelsSha256 = levelsSha256;
    header_.startLevel = startLevel;
}

std::string Recorder::text() const {
    if (pendingFrames_ == 0) return buffer_;
    ScriptCommand run;
    run.kind = ScriptCommand::Kind::Frames;
    run.frames = pendingFrames_;
    return buffer_ + formatCommand(run) + '\n';
}

void Recorder::writePendingFrames() {
    if (pendingFrames_ == 0) return;
    ScriptCommand run;
    run.kind = ScriptCommand::Kind::Frames;
    run.frames = pendingFrames_;
    buffer_ += formatCommand(run) + '\n';
    pendingFrames_ = 0;
}

void Recorder::line(const ScriptCommand& command) {
    writePendingFrames();
    buffer_ += formatCommand(command) + '\n';
}

void Recorder::frame(const FrameInput& input, bool readClock) {
    if (!started_) {
        // The first title frame: the replay's clock starts where the real one stood.
        header_.startupSeconds = readClock ? input.clockSeconds : 0.0;
        replay_.setClock(header_.startupSeconds);
        buffer_ += recordingHeaderLine(header_) + '\n';
        started_ = true;
    }
    if (readClock && !sameScreenDecisions(replay_.clockSeconds(), input.clockSeconds)) {
        ScriptCommand clock;
        clock.kind = ScriptCommand::Kind::Clock;
        clock.seconds = input.clockSeconds;
        line(clock);
        replay_.setClock(input.clockSeconds);
    }
    const Event& taken = input.event;
    if (taken.type != EventType::None) {
        ScriptCommand event;
        event.kind = ScriptCommand::Kind::Event;
        event.event = taken.type;
        if (taken.type == EventType::KeyPressed || taken.type == EventType::KeyReleased)
            event.keys.push_back(taken.key >= 0 && taken.key < key::Count ? taken.key : -1);
        line(event);
        replay_.arrive(taken);
    }
    if (replay_.queue().held() != input.held) {
        ScriptCommand keys;
        keys.kind = ScriptCommand::Kind::Held;
        for (int k = 0; k < key::Count; ++k)
            if (input.held.has(k)) keys.keys.push_back(k);
        line(keys);
        replay_.hold(input.held);
    }
    // The replay takes the frame's event (if any) as the game did.
    replay_.nextFrame(SoundStatus::Stopped);
    ++pendingFrames_;
}

bool Recorder::flush() {
    if (file_ == nullptr) return true;
    writePendingFrames();
    const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size() &&
                    std::fflush(file_) == 0;
    buffer_.clear();
    if (!ok && !writeFailed_) {
        writeFailed_ = true;
        std::fprintf(stderr, "quillibrant: %s: cannot write the recording (%s)\n", path_.c_str(),
                     std::strerror(errno));
    }
    return ok;
}

std::string levelsSha256(const LevelNumbers& levels) {
    return levels.values.empty() ? "none" : sha256Hex(tidyLevelText(levels));
}

bool recordingFitsLevels(const RecordingHeader& header, const std::string& recordingName,
                         const std::string& levelsName, const LevelNumbers& levels, std::string& error) {
    const std::string sum = levelsSha256(levels);
    if (sum == header.levelsSha256) return true;
    error = recordingName + ": recorded on other levels (SHA-256 " + header.levelsSha256 + ") than " +
            levelsName + " (SHA-256 " + sum + "); --force replays it anyway";
    return false;
}

}  // namespace quill
