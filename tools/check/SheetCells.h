// SheetCells.h — reads the sprite sheet with SFML's image loader and notes which of its
// cells are empty (for quillibrant-check).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "levels/LevelCheck.h"

namespace quill::levels {

// The most a sprite sheet's file may hold (the game's is 21 KiB).
constexpr std::size_t kMaxSheetBytes = std::size_t{16} << 20;  // 16 MiB

// Nothing when the image cannot be read (or is not a regular file, or is larger).
std::optional<SheetCells> loadSheetCells(const std::string& path);

}  // namespace quill::levels
