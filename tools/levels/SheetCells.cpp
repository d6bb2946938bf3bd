// SheetCells.cpp — the sprite sheet's empty cells, read through sf::Image.
#include "levels/SheetCells.h"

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
    SheetCells sheet;
    sheet.path = path;
    sheet.width = static_cast<int>(image.getSize().x);
    sheet.height = static_cast<int>(image.getSize().y);
    const int columns = sheet.width / 32, rows = sheet.height / 32;
    sheet.emptyCells.assign(static_cast<std::size_t>(columns * rows), true);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            bool empty = true;
            for (unsigned y = 0; y < 32 && empty; ++y)
                for (unsigned x = 0; x < 32 && empty; ++x)
                    if (image.getPixel(static_cast<unsigned>(column * 32) + x,
                                       static_cast<unsigned>(row * 32) + y).a != 0)
                        empty = false;
            sheet.emptyCells[static_cast<std::size_t>(row * columns + column)] = empty;
        }
    return sheet;
}

}  // namespace quill::levels
