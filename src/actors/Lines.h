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
    ShowOff,
    Aunt,
    DeliveryClerk,
    Cat,         // the cat, and every stranger type outside 0..4
    Unset,       // a Character's line before it is set up
};

// The text of a line, word for word; '\n' separates the rows.
constexpr std::string_view lineText(Line line) {
    switch (line) {
    case Line::None: return "";
    case Line::Paused: return "PAUSED";
    case Line::Title:
        return "    Quillibrant\n\n\n\n Tollerfest 22\n Theme: 'Alone'\n  by: morvane\n(Ostrevalline)";
    case Line::Intro:
        return "\nVodiv likes to be alone.\nHe spends time\nalone at the computer\nmost days.\n\nToday, "
               "though, he\ngot a delivery note\nsaying he had\na new computer waiting for him\nat the "
               "Post Office.\n\npress a key to begin...";
    case Line::Help: return "Arrows Move\n'Space' Jumps\n'X' or 'C': Actions";
    case Line::Ending:
        return "So Vodiv signed for\nhis new computer at\nthe Post Office.\n\nHowever, since he\nis all "
               "alone,\nthere is no one to\nhelp him carry it\nhome.\n\nThe End.";
    case Line::Vodiv: return "I just want to be alone!";
    case Line::Lady: return "Can you help me cross\nthe street?.";
    case Line::Insurer: return "I can offer you a GREAT\ndeal on life insurance!";
    case Line::ShowOff: return "Heh. You'll never become as cool\nas me.";
    case Line::Aunt: return "You never call since you\nentered Tollerfest...";
    case Line::DeliveryClerk: return "I have your package, sir.";
    case Line::Cat: return "            =^.^=";
    case Line::Unset: return "I am Error.";
    }
    return "";
}

}  // namespace quill
