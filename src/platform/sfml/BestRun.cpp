// BestRun.cpp — see BestRun.h.
#include "platform/sfml/BestRun.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "record/Racing.h"

namespace quill {

std::string bestRunPath(const std::string& levelsSha256) {
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') data = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') data = std::string(home) + "/.local/share";
    else return "";
    return data + "/quillibrant/best/" + levelsSha256 + ".run";
}

std::optional<Run> loadBestRun(const std::string& levelsSha256) {
    const std::string path = bestRunPath(levelsSha256);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path);
    std::string link;
    if (!std::getline(in, link)) return std::nullopt;
    return readBestRun(link, levelsSha256);
}

bool saveBestRun(const Run& run, std::string& error) {
    const std::string path = bestRunPath(run.header.levelsSha256);
    if (path.empty()) {
        error = "no folder to keep the best run in (neither XDG_DATA_HOME nor HOME is set)";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written beside, then moved into place: a run half written never replaces the best.
    const std::string partial = path + ".new";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << runLink(run) << '\n';
        if (!out.flush()) {
            error = partial + ": cannot keep the best run (" + std::strerror(errno) + ")";
            return false;
        }
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        error = path + ": cannot keep the best run (" + ec.message() + ")";
        return false;
    }
    return true;
}

}  // namespace quill
