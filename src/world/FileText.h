// FileText.h — reading a file whole, safely: only a regular file (a FIFO with no writer,
// a device such as /dev/zero, a folder or a socket would wait forever or never end), and
// never more than a cap, so that no file costs more than the largest real one would.
//
// Every reader of a file a player or a tool names goes through here: the level file
// (LevelFile.h), scripts and recordings (sim/Script.h), a ghost's recording, and the level
// tools. Plain C++ (the same in the desktop build and the page's).
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace quill {

// The whole text of the file at `path`, at most `cap` bytes; nothing, with `problem` set
// to why in a few words for "PATH: cannot read the level file (PROBLEM)", when it is not
// a regular file ("it is a FIFO, not a regular file"), is missing or unreadable, holds
// more than `cap` bytes (at most cap + 1 are read to tell), or its reading fails part way.
std::optional<std::string> readFileText(const std::string& path, std::size_t cap, std::string& problem);

// Why `path` is not a regular file that may be opened without waiting, in the same words;
// nothing when it is one. For a reader that goes through a file line by line itself.
std::optional<std::string> whyNotRegularFile(const std::string& path);

// The same for a stream the caller opened (standard input): at most `cap` bytes.
std::optional<std::string> readStreamText(std::istream& in, std::size_t cap, std::string& problem);

// A size in the words the messages and the README use: "1 MiB", "512 KiB", "100 bytes".
std::string sizeText(std::size_t bytes);

}  // namespace quill
