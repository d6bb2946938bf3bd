// Recorder.cpp — the recording writer.
#include "record/Recorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/Game.h"
#include "record/Sha256.h"
#include "world/FileText.h"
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
    close();
}

void Recorder::close() {
    if (file_ >= 0) ::close(file_);
    file_ = -1;
}

bool Recorder::open(const std::string& path, const std::string& levelsSha256, int startLevel,
                    std::string& error) {
    // Not a FIFO (opening one waits for a reader), nor a folder or a socket; a device such
    // as /dev/null takes a recording as it takes anything.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    if (!ec && type != fs::file_type::regular && type != fs::file_type::character) {
        error = path + ": cannot write the recording (" + whyNotRegularFile(path).value_or("not a regular file") + ")";
        return false;
    }
    errno = 0;
    file_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    struct stat st {};
    if (file_ < 0 || ::fstat(file_, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
        const int reason = file_ < 0 ? errno : EINVAL;
        close();
        error = path + ": cannot write the recording (" + std::strerror(reason) + ")";
        return false;
    }
    ::fcntl(file_, F_SETFL, ::fcntl(file_, F_GETFL) & ~O_NONBLOCK);
    regularFile_ = S_ISREG(st.st_mode);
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
    if (stopped_) return "";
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
    if (stopped_) return;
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
    if (++frames_ < kMaxScriptFrames) return;
    // An hour of play: as much as a recording may hold. What there is goes out whole.
    if (file_ >= 0 && flush())
        std::fprintf(stderr,
                     "quillibrant: %s: the recording stops after an hour of play (%ld frames), the most a "
                     "recording may hold\n",
                     path_.c_str(), frames_);
    close();
    buffer_.clear();
    stopped_ = true;
}

bool Recorder::flush() {
    if (file_ < 0) return !failed_;
    writePendingFrames();
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(file_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            stopAfterFailure(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    bytesOnDisk_ += static_cast<long long>(done);
    framesOnDisk_ = frames_;
    buffer_.clear();
    return true;
}

void Recorder::stopAfterFailure(int reason) {
    // Part of the last lines may have gone out: the file is cut back to the lines that
    // went out whole, a recording of the game's first frames (or nothing at all).
    const bool cut = !regularFile_ || ::ftruncate(file_, static_cast<off_t>(bytesOnDisk_)) == 0;
    close();
    std::string kept;
    if (!cut) {
        kept = "; what was written may end part way through a line, and reads as cut short";
    } else if (bytesOnDisk_ == 0) {
        if (regularFile_) std::remove(path_.c_str());
        kept = "; nothing of it was kept";
    } else {
        kept = "; the file keeps its first " + std::to_string(framesOnDisk_) + " frames";
    }
    std::fprintf(stderr, "quillibrant: %s: cannot write the recording (%s), so it stops here%s\n", path_.c_str(),
                 std::strerror(reason), kept.c_str());
    buffer_.clear();
    stopped_ = true;
    failed_ = true;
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
