// BrowserKeys.h — the page's keyboard as the game's: a browser's code for a key
// (KeyboardEvent.code: "KeyA", "Digit1", "ArrowLeft", "ControlLeft", ...) as the game's key
// code (game/Keys.h), the number the desktop window library gives the same key. The page's
// script hands every key over as the browser names it; this table is the only one.
#pragma once

#include <optional>
#include <string_view>

namespace quill {

// The game's code for a browser's key code, or nothing for a key the game has no name for
// (the page still reports it, as the desktop window reports keys it cannot name).
std::optional<int> keyOfBrowserCode(std::string_view code);

}  // namespace quill
