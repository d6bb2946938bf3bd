// Font.h — writes the game's own pixel font as a TrueType file (printable ASCII).
#pragma once

#include <string>

namespace quillassets {

// Writes the font to `path`; false with `error` set when it cannot.
bool writeFont(const std::string& path, std::string& error);

}  // namespace quillassets
