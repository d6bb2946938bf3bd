// BestRun.cpp — see BestRun.h.
#include "platform/sfml/BestRun.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "record/Racing.h"

namespace quill {
namespace {

// A kept run link is one line of a few kilobytes; a file much larger is no run link of
// ours, and is not read whole.
constexpr std::size_t kMostBytes = 1 << 20;

// The file's text, or why it cannot be read ("unreadable" files: not a regular file, no
// permission, a failed read, too large to be one).
std::optional<std::string> readKept(const std::string& path, std::string& problem) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;  // no file: no best yet
    if (!S_ISREG(st.st_mode)) {
        problem = "it is not a plain file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    std::string text(kMostBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        problem = "it cannot be read";
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMostBytes) {
        problem = "it is far too large to be a run link";
        return std::nullopt;
    }
    return text;
}

// Moves `path` aside as PATH.REASON (or PATH.REASON.2, .3, ...): the new name, or "".
std::string moveAside(const std::string& path, const std::string& reason) {
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + "." + reason + (n == 1 ? "" : "." + std::to_string(n));
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
        std::filesystem::rename(path, aside, ec);
        return ec ? "" : aside;
    }
    return "";
}

}  // namespace

std::string bestRunPath(const std::string& levelsSha256) {
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') data = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') data = std::string(home) + "/.local/share";
    else return "";
    return data + "/quillibrant/best/" + levelsSha256 + ".run";
}

KeptBest loadBestRun(const std::string& levelsSha256) {
    KeptBest kept;
    const std::string path = bestRunPath(levelsSha256);
    if (path.empty()) return kept;
    std::error_code ec;
    std::filesystem::remove(path + ".new", ec);  // what a save that failed half way left
    std::string problem, reason = "unreadable";
    const std::optional<std::string> text = readKept(path, problem);
    if (text) {
        BestRunRead read = readBestRun(text->substr(0, text->find('\n')), levelsSha256);
        if (read.run) {
            kept.run = std::move(read.run);
            return kept;
        }
        reason = read.reason;
        problem = read.problem;
    } else if (problem.empty()) {
        return kept;  // no best yet
    }
    const std::string aside = moveAside(path, reason);
    kept.note = aside.empty() ? path + " is not a best run this game can read (" + problem +
                                    "); it cannot be moved aside, so no new best run will replace it"
                              : path + " is not a best run this game can read (" + problem + "); it is kept as " +
                                    aside + ", and the next whole run is the best";
    return kept;
}

bool saveBestRun(const Run& run, std::string& error) {
    const std::string path = bestRunPath(run.header.levelsSha256);
    if (path.empty()) {
        error = "no folder to keep the best run in (neither XDG_DATA_HOME nor HOME is set)";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // A file there that is no run of ours (one that could not be moved aside) is never
    // written over.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !loadBestRun(run.header.levelsSha256).run && stat(path.c_str(), &st) == 0) {
        error = path + ": cannot keep the best run (a file that is not one is in its place)";
        return false;
    }
    // Written beside, then moved into place: a run half written never replaces the best.
    const std::string partial = path + ".new";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << runLink(run) << '\n';
        if (!out.flush()) {
            error = partial + ": cannot keep the best run (" + std::strerror(errno) + ")";
            out.close();
            std::filesystem::remove(partial, ec);
            return false;
        }
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        error = path + ": cannot keep the best run (" + ec.message() + ")";
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

}  // namespace quill
