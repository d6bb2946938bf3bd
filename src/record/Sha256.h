// Sha256.h — the SHA-256 of a file, as `sha256sum` prints it. A recording names the
// level file it was played on by this sum, so that a replay on other levels is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill {

// 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);
// The sum of a whole file, or nothing when it cannot be read.
std::optional<std::string> fileSha256(const std::string& path);

}  // namespace quill
