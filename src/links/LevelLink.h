// LevelLink.h — a whole level file as a short, URL-safe text, to pass on as a link.
//
// A link holds the whole numbers that the game's loader reads from the file, in order, up
// to where its reading stops (LevelNumbers): any 32-bit integer, negative and huge ones
// included. Decoded, it gives those very numbers, which the game loads exactly as it
// loads the file (tidyLevelText writes them as a file of 13 lines a block).
//
// The text is the format's version ('1') followed by base64url (A-Z a-z 0-9 - _, no
// padding) of the packed numbers (Packing.h). The packing is an adaptive range coder: each
// tile code is told first as "the same as the tile to its left" or "the same as the one
// above" when it is, which is most of a room; header values and other codes are small
// numbers with their own models; any other integer goes whole. A checksum of the numbers
// closes it, so a text that was cut short or changed is refused rather than read as a
// different level. The shipped file's link is under 700 characters. Plain C++, the same
// in the desktop build and the page's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "world/LevelFile.h"

namespace quill {

namespace packing {
class Encoder;
class Decoder;
}  // namespace packing

constexpr char kLevelLinkVersion = '1';
// A link holds at most this many numbers (263 levels); a longer file has no link.
constexpr std::size_t kMaxLinkNumbers = 65536;
// The longest text a level link may be: the most numbers, each a 32-bit integer the
// coder cannot guess, take under 460 KiB. A longer text is refused unread.
constexpr std::size_t kMaxLevelLinkChars = std::size_t{512} << 10;

// The link of a level file's numbers; nothing when the file holds more than
// kMaxLinkNumbers.
std::optional<std::string> levelLink(const LevelNumbers& file);

// The numbers a link holds; nothing, with `problem` set to one sentence for the player
// ("the link is cut short", "the text is not a level link (...)"), when the text is not a
// whole link, or is not the very text levelLink makes of its numbers (one file, one text).
std::optional<LevelNumbers> readLevelLink(std::string_view text, std::string& problem);

// The same numbers packed into a message that holds more (a run link carries its levels
// this way), and read back from one; a reader's problem is said as for a level link.
void packLevelNumbers(packing::Encoder& e, const LevelNumbers& file);
std::optional<LevelNumbers> unpackLevelNumbers(packing::Decoder& d, std::string& problem);

}  // namespace quill
