// Sheet.h — paints the game's sprite sheet: Vodiv, the strangers, the cat, the props and
// the tiles of every room, in 32 x 32 cells at the places the game reads them.
#pragma once

#include <SFML/Graphics/Image.hpp>

namespace quillassets {

constexpr unsigned kCell = 32;
constexpr unsigned kSheetColumns = 8;
constexpr unsigned kSheetRows = 9;
// The sheet row that holds the tiles of level n (1..5): rows 4 to 8, below the actors.
constexpr int tileRowOfLevel(int level) { return 3 + level; }

// Paints the whole sheet (256 x 288, transparent where nothing is drawn).
sf::Image paintSheet();

// The desktop icon, 64 x 64: Vodiv's first standing frame at twice its size on a badge.
sf::Image paintIcon(const sf::Image& sheet);

}  // namespace quillassets
