// Preview.cpp — see Preview.h. Tiles are copied cell by cell as the game draws them;
// the stranger, the item and the cat are drawn at their header places, Vodiv at (0, 0),
// and the goal marker where it starts falling (faded: it shows only after the item is used).
#include "Preview.h"

#include <SFML/Graphics/Image.hpp>

#include "Sheet.h"
#include "actors/Character.h"
#include "actors/Prop.h"
#include "world/LevelFile.h"

namespace quillassets {
namespace {

// Draws the sheet's cell (cellLeft, cellTop) at (x, y) of the room; whatever lies off
// the sheet or off the room is left out. In long long: a level file may hold any value.
void blitCell(sf::Image& dst, const sf::Image& sheet, long long cellLeft, long long cellTop, long long x,
              long long y, sf::Uint8 alpha = 255) {
    const long long sheetWidth = sheet.getSize().x, sheetHeight = sheet.getSize().y;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) {
            const long long dx = x + i, dy = y + j, sx = cellLeft + i, sy = cellTop + j;
            if (dx < 0 || dy < 0 || dx >= 640 || dy >= 384) continue;
            if (sx < 0 || sy < 0 || sx >= sheetWidth || sy >= sheetHeight) continue;
            sf::Color s = sheet.getPixel(static_cast<unsigned>(sx), static_cast<unsigned>(sy));
            s.a = static_cast<sf::Uint8>(s.a * alpha / 255);
            if (!s.a) continue;
            const sf::Color d = dst.getPixel(static_cast<unsigned>(dx), static_cast<unsigned>(dy));
            const auto blend = [&](sf::Uint8 a, sf::Uint8 b) { return static_cast<sf::Uint8>((a * s.a + b * (255 - s.a)) / 255); };
            dst.setPixel(static_cast<unsigned>(dx), static_cast<unsigned>(dy),
                         sf::Color(blend(s.r, d.r), blend(s.g, d.g), blend(s.b, d.b)));
        }
}

}  // namespace

bool writePreviews(const std::string& sheetPath, const std::string& levelPath, const std::string& outFolder,
                   std::string& error) {
    sf::Image sheet;
    if (!sheet.loadFromFile(sheetPath)) {
        error = "cannot read the sprite sheet " + sheetPath;
        return false;
    }
    quill::LevelFile file(levelPath);
    if (!file.opened()) {
        error = "cannot read the level file " + levelPath;
        return false;
    }
    const auto blit = [&](sf::Image& room, layout::Cell cell, long long x, long long y, sf::Uint8 alpha = 255) {
        blitCell(room, sheet, cell.left, cell.top, x, y, alpha);
    };
    constexpr long long kCell = layout::kCell;
    for (int level = 1; level <= 5; ++level) {
        quill::LevelBlock v;
        if (!quill::readBlock(file, v)) {
            error = levelPath + ":" + std::to_string(file.line()) + ": level " + std::to_string(level) +
                    " is incomplete";
            return false;
        }
        sf::Image room;
        room.create(640, 384, sf::Color::Black);
        for (int r = 0; r < quill::kRows; ++r)
            for (int c = 0; c < quill::kColumns; ++c) {
                const int code = quill::storedTileCode(v.code(c, r));
                blitCell(room, sheet, layout::tileLeft(code), layout::tileTop(v.tileRow), kCell * c, kCell * r);
            }
        const bool stranger = v.strangerType >= 0 && v.strangerType < quill::kStrangerTypeCount;
        blit(room, layout::kVodiv, 0, 0);
        blit(room, layout::kCat.base, v.catColumn * kCell, v.catRow * kCell);
        const layout::Cell items[] = {layout::kHydrant, layout::kValve, layout::kSpring};
        if (v.itemType >= 0 && v.itemType < quill::kWorkingItemTypes)
            blit(room, items[v.itemType], v.itemColumn * kCell, v.itemRow * kCell);
        blit(room, stranger ? layout::kStrangers[v.strangerType].base : layout::kCat.base, v.strangerColumn * kCell,
             v.strangerRow * kCell);
        blit(room, level == 5 ? layout::kComputer : layout::kLetter, level == 1 ? 608 : 576, level == 1 ? 200 : 190,
             110);
        if (!room.saveToFile(outFolder + "/level" + std::to_string(level) + ".png")) {
            error = "cannot write into " + outFolder;
            return false;
        }
    }
    return true;
}

}  // namespace quillassets
