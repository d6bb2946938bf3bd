// SheetCells.h — reads the sprite sheet with SFML's image loader and notes which of its
// cells are empty (for quillibrant-check).
#pragma once

#include <optional>
#include <string>

#include "levels/LevelCheck.h"

namespace quill::levels {

// Nothing when the image cannot be read.
std::optional<SheetCells> loadSheetCells(const std::string& path);

}  // namespace quill::levels
