// Preview.h — draws each level of a level file with its actors at their start places
// into a PNG, from the sprite sheet: a quick look at a room without running the game.
#pragma once

#include <string>

namespace quillassets {

// Writes level1.png .. level5.png (640 x 384) into `outFolder`; false with `error` set
// when the sheet or the level file cannot be read.
bool writePreviews(const std::string& sheetPath, const std::string& levelPath, const std::string& outFolder,
                   std::string& error);

}  // namespace quillassets
