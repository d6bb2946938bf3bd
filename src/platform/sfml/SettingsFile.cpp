// SettingsFile.cpp — see SettingsFile.h.
#include "platform/sfml/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace quill {
namespace {

constexpr std::size_t kMostBytes = 64 * 1024;  // a settings file is a few hundred bytes
constexpr int kAsideTries = 10;                // FILE.broken, FILE.broken.1 ... .9

std::string reason(int error) { return std::strerror(error); }

// The whole file, or nothing with `problem` set. Opened without waiting (a FIFO would
// block a plain open) and read only when it is a regular file.
std::optional<std::string> readWhole(const std::string& path, std::string& problem, bool& missing) {
    // Set only for ENOENT, so that the caller can tell a file never written from one that exists
    // but cannot be opened.
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        problem = "cannot be read (" + reason(errno) + ")";
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> text;
    // Asked of the open descriptor, not the path, so the file checked is the file read even if the
    // path is replaced meanwhile.
    if (fstat(fd, &st) != 0) {
        problem = "cannot be read (" + reason(errno) + ")";
    } else if (!S_ISREG(st.st_mode)) {
        problem = S_ISDIR(st.st_mode) ? "is a folder, not a settings file" : "is not a plain file";
    } else if (static_cast<std::size_t>(st.st_size) > kMostBytes) {
        problem = "is too large for a settings file (" + std::to_string(st.st_size) + " bytes)";
    } else {
        std::string all;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = "cannot be read (" + reason(errno) + ")";
                break;
            }
            // The text is handed over only at end of file; a failed or oversized read returns
            // nothing, never a part.
            if (n == 0) {
                text = std::move(all);
                break;
            }
            all.append(buffer, static_cast<std::size_t>(n));
            // Counted again because the file may grow after fstat; the text passes the limit by at
            // most one buffer before reading stops.
            if (all.size() > kMostBytes) {
                problem = "is too large for a settings file";
                break;
            }
        }
    }
    ::close(fd);
    return text;
}

}  // namespace

// A relative XDG_CONFIG_HOME is passed over for HOME: with HOME=/home/u the result is
// /home/u/.config/quillibrant/controls.conf. An empty result means that nothing can be read or
// saved.
std::string defaultSettingsPath() {
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') config = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') config = std::string(home) + "/.config";
    else return "";
    return config + "/quillibrant/controls.conf";
}

// A missing file or empty path gives the defaults with neither flag set and nothing said. A file
// that fails to read or parse sets `broken`, which makes saveSettingsFile move it aside before
// writing.
SettingsFile readSettingsFile(const std::string& path, std::string& said) {
    SettingsFile file;
    file.path = path;
    if (path.empty()) return file;
    std::string problem;
    bool missing = false;
    const std::optional<std::string> text = readWhole(path, problem, missing);
    if (!text) {
        if (missing) return file;
        file.broken = true;
        said = path + ": " + problem + "; the default settings are used (the file is left as it is)";
        return file;
    }
    SettingsProblem where;
    if (const std::optional<Settings> settings = parseSettings(*text, where)) {
        file.settings = *settings;
        file.present = true;
        return file;
    }
    file.broken = true;
    said = path + ":" + std::to_string(where.line) + ": " + where.text +
           "; the default settings are used (the file is left as it is)";
    return file;
}

// `file` takes the new settings only after the last rename succeeds. `broken` is cleared as soon
// as the old file has moved, so a save that fails later does not try to move it again.
bool saveSettingsFile(SettingsFile& file, const Settings& settings, std::string& said, std::string& error) {
    namespace fs = std::filesystem;
    if (file.path.empty()) {
        error = "no folder to keep the settings in (neither XDG_CONFIG_HOME nor HOME is set)";
        return false;
    }
    std::error_code ec;
    const fs::path path(file.path);
    // A failure here is not reported at once: it shows when the partial file cannot be opened
    // below.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (file.broken) {
        // The player's own file, which could not be read, is kept beside the new one.
        for (int i = 0; i < kAsideTries; ++i) {
            const std::string aside = file.path + ".broken" + (i == 0 ? "" : "." + std::to_string(i));
            // symlink_status does not follow links, so even a dangling link counts as a taken name
            // and is not replaced by the rename.
            if (fs::exists(fs::symlink_status(aside, ec))) continue;
            if (std::rename(file.path.c_str(), aside.c_str()) == 0) {
                said = file.path + " could not be read: it is kept as " + aside;
                file.broken = false;
            }
            break;
        }
        // Still broken means the player's file is still in place, so the save ends here, before
        // the final rename could replace it.
        if (file.broken) {
            error = file.path + ": cannot be moved aside (" + reason(errno) + "); the settings are not saved";
            return false;
        }
    }
    const std::string partial = file.path + ".new";
    const std::string text = formatSettings(settings);
    errno = 0;
    std::FILE* out = std::fopen(partial.c_str(), "w");
    bool ok = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fsync comes before the rename, so the final name is not given to data still waiting to reach
    // the disk.
    ok = out != nullptr && std::fflush(out) == 0 && ::fsync(fileno(out)) == 0 && ok;
    // Kept now because fclose may change errno.
    const int writeError = errno;
    if (out != nullptr) ok = std::fclose(out) == 0 && ok;
    // A failed write skips the rename and leaves the old file untouched. The partial file lies in
    // the same folder, so the rename swaps it in as one step.
    if (!ok || std::rename(partial.c_str(), file.path.c_str()) != 0) {
        error = file.path + ": cannot save the settings (" + reason(writeError != 0 ? writeError : errno) + ")";
        std::remove(partial.c_str());
        return false;
    }
    file.settings = settings;
    file.present = true;
    return true;
}

}  // namespace quill
