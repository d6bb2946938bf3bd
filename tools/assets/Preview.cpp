// Preview.cpp — see Preview.h. Tiles are copied cell by cell as the game draws them;
// the stranger, the item and the cat are drawn at their header places, Vodiv at (0, 0),
// and the goal marker where it starts falling (faded: it shows only after the item is used).
#include "Preview.h"

#include <SFML/Graphics/Image.hpp>

#include <fstream>
#include <vector>

namespace quillassets {
namespace {

void blit(sf::Image& dst, const sf::Image& sheet, int cellLeft, int cellTop, int x, int y, sf::Uint8 alpha = 255) {
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) {
            const int dx = x + i, dy = y + j;
            if (dx < 0 || dy < 0 || dx >= 640 || dy >= 384) continue;
            if (cellLeft + i >= static_cast<int>(sheet.getSize().x) || cellTop + j >= static_cast<int>(sheet.getSize().y))
                continue;
            sf::Color s = sheet.getPixel(cellLeft + i, cellTop + j);
            s.a = static_cast<sf::Uint8>(s.a * alpha / 255);
            if (!s.a) continue;
            const sf::Color d = dst.getPixel(dx, dy);
            const auto blend = [&](sf::Uint8 a, sf::Uint8 b) { return static_cast<sf::Uint8>((a * s.a + b * (255 - s.a)) / 255); };
            dst.setPixel(dx, dy, sf::Color(blend(s.r, d.r), blend(s.g, d.g), blend(s.b, d.b)));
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
    std::ifstream in(levelPath);
    if (!in) {
        error = "cannot read the level file " + levelPath;
        return false;
    }
    const int strangerCells[5][2] = {{128, 0}, {224, 0}, {160, 64}, {192, 64}, {32, 96}};
    const int itemCells[3][2] = {{160, 0}, {128, 64}, {64, 96}};
    for (int level = 1; level <= 5; ++level) {
        std::vector<int> v(249);
        for (int& n : v)
            if (!(in >> n)) {
                error = levelPath + ": level " + std::to_string(level) + " is incomplete";
                return false;
            }
        sf::Image room;
        room.create(640, 384, sf::Color::Black);
        const int tileRow = v[0];
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 20; ++c) {
                int code = v[9 + r * 20 + c];
                if (code == 3) code = 1;
                blit(room, sheet, 32 * (code + 1), 32 * tileRow, 32 * c, 32 * r);
            }
        const int st = v[1] >= 0 && v[1] <= 4 ? v[1] : 4;
        blit(room, sheet, 0, 0, 0, 0);
        blit(room, sheet, 128, 96, v[7] * 32, v[8] * 32);
        if (v[2] >= 0 && v[2] <= 2) blit(room, sheet, itemCells[v[2]][0], itemCells[v[2]][1], v[5] * 32, v[6] * 32);
        blit(room, sheet, strangerCells[st][0], strangerCells[st][1], v[3] * 32, v[4] * 32);
        blit(room, sheet, 224, level == 5 ? 96 : 64, level == 1 ? 608 : 576, level == 1 ? 200 : 190, 110);
        if (!room.saveToFile(outFolder + "/level" + std::to_string(level) + ".png")) {
            error = "cannot write into " + outFolder;
            return false;
        }
    }
    return true;
}

}  // namespace quillassets
