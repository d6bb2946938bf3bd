// Sha256.h — the SHA-256 of some bytes, as `sha256sum` prints it. A recording names the
// levels it was played on by this sum of their tidy text, so that a replay on other
// levels is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill {

// 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace quill
