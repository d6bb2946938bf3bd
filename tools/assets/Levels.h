// Levels.h — writes the game's level file: five rooms, one per stranger, in story order.
#pragma once

#include <ostream>
#include <string>

namespace quillassets {

// Writes all five levels; false (with `error` naming the level and map row) when a map
// in the source is malformed.
bool writeLevels(std::ostream& out, std::string& error);

}  // namespace quillassets
