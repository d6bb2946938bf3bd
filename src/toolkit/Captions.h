// Captions.h — every text the game shows, as plain text with who says it: the title, the
// story, the help, each stranger's, the cat's and Vodiv's lines, the pause notice and the
// ending. The desktop shows it large over or below the picture (captionPanel); the page
// writes it to its live region for screen readers. Read from the state after a frame, the
// same way the picture is drawn (game/Picture.h), and never by the rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actors/Lines.h"
#include "game/GameState.h"
#include "game/Picture.h"
#include "toolkit/PictureReplay.h"

namespace quill {

struct Caption {
    Line line = Line::None;
    // Who says it, as the manual names them ("the old lady", "Vodiv's aunt", "the cat",
    // "Vodiv"); "" for the screens, the help and the pause notice.
    std::string_view speaker;
    // The words: the rows of a paragraph joined into one line (", " between rows that are
    // items of a list, as in the help), paragraphs on lines of their own.
    std::string text;
    friend bool operator==(const Caption& p, const Caption& q) { return p.line == q.line && p.text == q.text; }
    friend bool operator!=(const Caption& p, const Caption& q) { return !(p == q); }
};

// The text the frame just stepped shows, if any (a room's caption shows until it changes,
// even where the view does not reach it).
std::optional<Caption> captionOf(const GameState& state);
// A line's speaker, as the manual names them ("" when nobody says it).
std::string_view speakerOf(Line line);
// A line's text as plain text (see Caption::text).
std::string plainText(std::string_view shown);

// --- large captions on a picture ---------------------------------------------------------
constexpr unsigned kLargeCaptionSize = 18;     // character size at 1x, in picture pixels
constexpr unsigned kBelowCaptionLines = 5;     // the band below the picture holds this many
constexpr float kCaptionLineGap = 4;
constexpr float kCaptionPadX = 10, kCaptionPadY = 4;
// The band below the picture, in picture pixels (the window grows by it).
constexpr float kBelowCaptionHeight =
    kBelowCaptionLines * (kLargeCaptionSize + kCaptionLineGap) + 2 * kCaptionPadY;
// White words and a yellow speaker on a black band: at least 7 : 1 over any picture.
constexpr Color kCaptionText{255, 255, 255, 255};
constexpr Color kCaptionSpeaker{255, 224, 96, 255};
constexpr Color kCaptionBand{0, 0, 0, 230};

// The caption as a panel the width of the picture (640 picture pixels): the speaker's
// name, then the words wrapped to the width as `measure` measures them (at 1x). `over`:
// on the bottom of the picture, as many lines as it takes; else on the band below it
// (y = 0 at the band's top), at most kBelowCaptionLines.
DrawPanel captionPanel(const Caption& caption, bool over, const Canvas& measure);

// Words wrapped into lines no wider than `width` at character size `size`; a word wider
// than the line stands on a line of its own.
std::vector<std::string> wrapWords(std::string_view text, float width, unsigned size, const Canvas& measure);

}  // namespace quill
