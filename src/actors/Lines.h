// Lines.h — every line of text the game shows: the screens' texts, the help text, what
// each actor says. The game's state names a line by its `Line`, never holds the text
// itself, so that the state stays a plain value that can be copied and hashed.
#pragma once

#include <cstdint>
#include <string_view>

namespace quill {

enum class Line : std::uint8_t {
    None,        // an empty caption (cleared at a level change)
    Paused,      // the pause notice
    Title,
    Intro,
    Help,        // the caption when play begins
    Ending,
    Vodiv,       // what Vodiv says when he uses an item
    Lady,        // the strangers, by their type 0..4
    Insurer,
    CoolKid,
    OldFriend,
    Postman,
    Cat,         // the cat, and every stranger type outside 0..4
    Unset,       // a Character's line before it is set up
};

// The text of a line; '\n' separates the rows.
std::string_view lineText(Line line);

}  // namespace quill
