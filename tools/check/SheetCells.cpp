// SheetCells.cpp — the sprite sheet's empty cells, read through sf::Image.
#include "check/SheetCells.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>

#include "world/FileText.h"

namespace quill::levels {

std::optional<SheetCells> loadSheetCells(const std::string& path) {
    // Only a regular file of a sheet's size: a FIFO named here must not hold the checker.
    std::string problem;
    const std::optional<std::string> bytes = readFileText(path, kMaxSheetBytes, problem);
    if (!bytes) return std::nullopt;
    sf::Image image;
    // SFML writes its own failure line; the caller reports the failure in its words.
    std::streambuf* const saved = sf::err().rdbuf(nullptr);
    const bool loaded = image.loadFromMemory(bytes->data(), bytes->size());
    sf::err().rdbuf(saved);
    if (!loaded) return std::nullopt;
    return sheetCellsOf(image.getPixelsPtr(), static_cast<int>(image.getSize().x),
                        static_cast<int>(image.getSize().y), path);
}

}  // namespace quill::levels
