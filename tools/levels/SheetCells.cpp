// SheetCells.cpp — the sprite sheet's empty cells, read through sf::Image.
#include "levels/SheetCells.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>

#include "world/SheetLayout.h"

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
    constexpr int cell = quill::sheet::kCell;
    const int columns = sheet.width / cell, rows = sheet.height / cell;
    sheet.emptyCells.assign(static_cast<std::size_t>(columns * rows), true);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            bool empty = true;
            for (int y = 0; y < cell && empty; ++y)
                for (int x = 0; x < cell && empty; ++x)
                    if (image.getPixel(static_cast<unsigned>(column * cell + x),
                                       static_cast<unsigned>(row * cell + y)).a != 0)
                        empty = false;
            sheet.emptyCells[static_cast<std::size_t>(row * columns + column)] = empty;
        }
    return sheet;
}

}  // namespace quill::levels
