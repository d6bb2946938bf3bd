// FileText.cpp — see FileText.h.
#include "world/FileText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quill {
namespace {

std::string tooLarge(std::size_t cap) { return "it holds more than " + sizeText(cap) + ", the most this may be"; }

}  // namespace

std::optional<std::string> whyNotRegularFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);  // through symbolic links
    if (ec) {
        if (status.type() == fs::file_type::not_found) return std::string(std::strerror(ENOENT));
        return ec.message();
    }
    switch (status.type()) {
    case fs::file_type::regular: return std::nullopt;
    case fs::file_type::directory: return std::string("it is a folder");
    case fs::file_type::fifo: return std::string("it is a FIFO, not a regular file");
    case fs::file_type::socket: return std::string("it is a socket, not a regular file");
    case fs::file_type::character:
    case fs::file_type::block: return std::string("it is a device, not a regular file");
    case fs::file_type::not_found: return std::string(std::strerror(ENOENT));
    default: return std::string("it is not a regular file");
    }
}

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::optional<std::string> readFileText(const std::string& path, std::size_t cap, std::string& problem) {
    // Asked before opening: opening a FIFO waits for a writer. (Only the C++ library is
    // at hand here, so the question and the opening are two steps; a file swapped for a
    // FIFO between them is not a case a player meets.)
    if (const auto why = whyNotRegularFile(path)) {
        problem = *why;
        return std::nullopt;
    }
    // Read with C's stdio, which reports a failed read as an error to test: a C++ file
    // buffer read directly throws instead.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        problem = errno != 0 ? std::strerror(errno) : "it cannot be opened";
        return std::nullopt;
    }
    std::string text;
    char block[65536];
    bool failed = false, over = false;
    while (!over) {
        // Never more than cap + 1 bytes: one more than the cap tells that there is more.
        const std::size_t want = std::min(sizeof block, cap + 1 - text.size());
        const std::size_t n = std::fread(block, 1, want, file);
        text.append(block, n);
        over = text.size() > cap;
        if (n < want) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    const int reason = errno;
    std::fclose(file);
    if (over) {
        problem = tooLarge(cap);
        return std::nullopt;
    }
    if (failed) {
        problem = reason != 0 ? std::strerror(reason) : "its reading failed";
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> readStreamText(std::istream& in, std::size_t cap, std::string& problem) {
    std::string text;
    char block[65536];
    while (text.size() <= cap) {
        const std::size_t want = std::min(sizeof block, cap + 1 - text.size());
        in.read(block, static_cast<std::streamsize>(want));
        text.append(block, static_cast<std::size_t>(in.gcount()));
        if (static_cast<std::size_t>(in.gcount()) < want) break;
    }
    if (text.size() > cap) {
        problem = tooLarge(cap);
        return std::nullopt;
    }
    if (in.bad()) {
        problem = "its reading failed";
        return std::nullopt;
    }
    return text;
}

}  // namespace quill
