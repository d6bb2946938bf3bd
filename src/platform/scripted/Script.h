// Script.h — input scripts: what a player does, one command a line.
//
//   press KEY...      these keys go down (a key-press event each; held from now on)
//   release KEY...    these keys go up (a key-release event each)
//   event NAME        one window event: closed, resized, lostfocus, gainedfocus, mousepress
//   frames N          run N frames
//
// '#' starts a comment; blank lines are ignored. KEY is a key name as Keys.h spells it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace quill {

struct ScriptCommand {
    enum class Kind { Press, Release, Event, Frames } kind = Kind::Frames;
    std::vector<int> keys;                 // Press, Release
    EventType event = EventType::None;     // Event
    long frames = 0;                       // Frames
    int line = 0;                          // where it stands in the script, from 1
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// Reads a whole script. On a malformed line returns nothing and sets `error` to one
// line: "NAME:LINE: problem".
std::optional<Script> parseScript(std::istream& in, const std::string& name, std::string& error);
// The same for a file; a file that cannot be opened is an error too.
std::optional<Script> loadScript(const std::string& path, std::string& error);

// The script's name of a window event, and back.
std::optional<EventType> eventFromName(const std::string& name);
const char* eventName(EventType type);

// Writes a script back in its text form (the solver's output).
std::string formatScript(const Script& script);

}  // namespace quill
