// Sheet.h — paints the game's sprite sheet: Vodiv, the strangers, the cat, the props and
// the tiles of every room, in 32 x 32 cells at the places the game reads them
// (src/world/SheetLayout.h).
#pragma once

#include <SFML/Graphics/Image.hpp>

#include "world/SheetLayout.h"

namespace quillassets {

// Which cell shows what: the game's own table.
namespace layout = quill::sheet;
constexpr unsigned kCell = layout::kCell;

// Paints the whole sheet (256 x 288, transparent where nothing is drawn).
sf::Image paintSheet();

// The desktop icon, 64 x 64: Vodiv's first standing frame at twice its size on a badge.
sf::Image paintIcon(const sf::Image& sheet);

}  // namespace quillassets
