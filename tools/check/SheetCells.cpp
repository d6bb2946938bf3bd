// SheetCells.cpp — the sprite sheet's empty cells, read through sf::Image.
#include "check/SheetCells.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>


namespace quill::levels {

std::optional<SheetCells> loadSheetCells(const std::string& path) {
    sf::Image image;
    // SFML writes its own failure line; the caller reports the failure in its words.
    std::streambuf* const saved = sf::err().rdbuf(nullptr);
    const bool loaded = image.loadFromFile(path);
    sf::err().rdbuf(saved);
    if (!loaded) return std::nullopt;
    return sheetCellsOf(image.getPixelsPtr(), static_cast<int>(image.getSize().x),
                        static_cast<int>(image.getSize().y), path);
}

}  // namespace quill::levels
