// Script.h — input scripts: what a player does, one command a line.
//
//   press KEY...      these keys go down (a key-press event each; held from now on)
//   release KEY...    these keys go up (a key-release event each)
//   event NAME        one window event: closed, resized, lostfocus, gainedfocus, mousepress
//   frames N          run N frames
//
// A recording of a real game (Recorder.h) is a script that says exactly what the rules
// saw in each frame, with a few more lines:
//
//   recording 1 levels-sha256 HEX startup-seconds S [start-level N] [speed P]
//                     the first line: the format's version, the SHA-256 of the levels
//                     played (of their tidy text, as quillibrant-check --from-link prints
//                     it; 'none' when there were none), the start-up time already on the
//                     clock at the first title frame, the level play began on when it
//                     was not level 1, and the game's speed in percent when it was shown
//                     slower than full speed, 50 to 90 (toolkit/GameSpeed.h); recordings
//                     made before either field read without it
//   event keypress KEY | event keyrelease KEY | event other
//                     the window's other events (KEY may be 'Unknown', a key without a name)
//   held KEY...       the held keys are exactly these from now on (none: no key); no event
//   clock S           the start-up clock reads S seconds at the next frame, and runs on
//                     1/120 s per frame from there
//
// A recording's last line ends with an end of line: the recorder writes whole lines, so
// one without is a file cut short. '#' starts a comment; blank lines are ignored. KEY is
// a key name as Keys.h spells it.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Frame.h"
#include "toolkit/GameSpeed.h"

namespace quill {

struct ScriptCommand {
    enum class Kind { Press, Release, Event, Frames, Held, Clock } kind = Kind::Frames;
    std::vector<int> keys;                 // Press, Release, Held; Event: a key event's key
    EventType event = EventType::None;     // Event
    long frames = 0;                       // Frames
    int line = 0;                          // where it stands in the script, from 1
    double seconds = 0;                    // Clock
};

constexpr int kRecordingVersion = 1;

// The first line of a recording.
struct RecordingHeader {
    std::string levelsSha256;   // 64 lower-case hex digits, or "none"
    double startupSeconds = 0;  // on the clock at the first title frame
    int startLevel = 1;         // the level play began on (2..5: as after a level change)
    int speed = kFullSpeed;     // the game's speed in percent, below 100 for an assisted run
};

struct Script {
    std::optional<RecordingHeader> recording;  // set for a recording
    std::vector<ScriptCommand> commands;
};

// What a script may hold, so that no text costs more than an hour's play: at most an
// hour of frames in all its commands (a recording of a longer game stops at an hour,
// record/Recorder.h; a run link holds no more), four commands a frame of it (a recording
// writes at most a clock, an event and the held keys before each `frames` line), lines
// of at most 4096 characters (a `held` line of every key takes about 500), and at most
// 16 MiB in all (an hour of frames each with a window event in it, the mouse moving all
// along, takes about 10 MiB).
constexpr long kMaxScriptFrames = 432'000;  // an hour at 120 frames a second
constexpr std::size_t kMaxScriptCommands = 4 * static_cast<std::size_t>(kMaxScriptFrames);
constexpr std::size_t kMaxScriptLineBytes = 4096;
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;  // 16 MiB

// Reads a whole script. On a malformed line (or a script beyond the limits above)
// returns nothing and sets `error` to one line: "NAME:LINE: problem".
std::optional<Script> parseScriptText(std::string_view text, const std::string& name, std::string& error);
// The same from a stream, read to its end (at most kMaxScriptBytes).
std::optional<Script> parseScript(std::istream& in, const std::string& name, std::string& error);
// The same for a file: only a regular file is read (world/FileText.h); one that cannot be
// read is an error too ("PATH: cannot read the script (it is a FIFO, not a regular file)").
std::optional<Script> loadScript(const std::string& path, std::string& error);

// The script's name of a window event, and back.
std::optional<EventType> eventFromName(const std::string& name);
const char* eventName(EventType type);

// The line a recording starts with.
std::string recordingHeaderLine(const RecordingHeader& header);
// One command in its text form (no end of line).
std::string formatCommand(const ScriptCommand& command);
// Writes a script back in its text form (the solver's output), header included.
std::string formatScript(const Script& script);

}  // namespace quill
