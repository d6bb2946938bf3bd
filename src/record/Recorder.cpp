// Recorder.cpp — the recording writer.
#include "record/Recorder.h"

#include <cerrno>
#include <cstring>

#include "game/Game.h"
#include "record/Sha256.h"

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

bool Recorder::open(const std::string& path, const std::string& levelsSha256, std::string& error) {
    errno = 0;
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        error = path + ": cannot write the recording (" + std::strerror(errno) + ")";
        return false;
    }
    path_ = path;
    header_.levelsSha256 = levelsSha256;
    return true;
}

float Recorder::replayClock() const {
    return static_cast<float>(clockBase_ + static_cast<double>(frames_ - framesAtBase_) / 120.0);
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

void Recorder::frame(const Event& taken, const std::bitset<key::Count>& held,
                     const std::vector<float>& clockReadings) {
    if (!started_) {
        // The first title frame: the replay's clock starts where the real one stood.
        header_.startupSeconds = clockReadings.empty() ? 0.0 : clockReadings.front();
        clockBase_ = header_.startupSeconds;
        buffer_ += recordingHeaderLine(header_) + '\n';
        started_ = true;
    }
    for (const float reading : clockReadings) {
        if (sameScreenDecisions(replayClock(), reading)) continue;
        ScriptCommand clock;
        clock.kind = ScriptCommand::Kind::Clock;
        clock.seconds = reading;
        line(clock);
        clockBase_ = reading;
        framesAtBase_ = frames_;
    }
    if (taken.type != EventType::None) {
        ScriptCommand event;
        event.kind = ScriptCommand::Kind::Event;
        event.event = taken.type;
        if (taken.type == EventType::KeyPressed || taken.type == EventType::KeyReleased)
            event.keys.push_back(taken.key >= 0 && taken.key < key::Count ? taken.key : -1);
        line(event);
        replay_.arrive(taken);
        Event drained;
        replay_.take(drained);
    }
    if (replay_.held() != held) {
        ScriptCommand keys;
        keys.kind = ScriptCommand::Kind::Held;
        for (int k = 0; k < key::Count; ++k)
            if (held.test(static_cast<std::size_t>(k))) keys.keys.push_back(k);
        line(keys);
        replay_.hold(keys.keys);
    }
    ++pendingFrames_;
    ++frames_;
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

std::string levelsSha256(const std::string& path) { return fileSha256(path).value_or("none"); }

bool recordingFitsLevels(const RecordingHeader& header, const std::string& recordingName,
                         const std::string& levelsPath, std::string& error) {
    const std::string sum = levelsSha256(levelsPath);
    if (sum == header.levelsSha256) return true;
    error = recordingName + ": recorded on another level file (SHA-256 " + header.levelsSha256 +
            ") than " + levelsPath + " (SHA-256 " + sum + "); --force replays it anyway";
    return false;
}

}  // namespace quill
