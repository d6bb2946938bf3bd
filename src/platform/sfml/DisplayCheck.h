// DisplayCheck.h — whether a window can open here at all.
#pragma once

#include <optional>
#include <string>

namespace quill {

// Why no window can open, in one line for the player ("cannot open the display ':5';
// is an X server running?"), or nothing when the X display answers. Called by main
// before anything of SFML runs: SFML aborts the program when it finds no display.
std::optional<std::string> displayProblem();

}  // namespace quill
