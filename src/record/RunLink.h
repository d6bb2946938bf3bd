// RunLink.h — a run as a short, URL-safe text that anyone can check by playing it again.
//
// A run link holds the recording of a game (its inputs, frame by frame: the lines of a
// recording, sim/Script.h), the SHA-256 of the levels it was played on (and the levels
// themselves when they are not the shipped ones), and the state's hash at each split of
// the run (a room's first frame, the ending's first frame; toolkit/RunTimer.h) and at its
// last frame. Playing the inputs again on those levels must meet every split on the same
// frame with the same hash (platform/scripted/RunCheck.h). The text is the format's
// version ('1') and the packed run in base64url (links/Packing.h), with a checksum.
//
// A run played below full speed (toolkit/GameSpeed.h) is an assisted run: its link is of
// format '2', which is format 1 with the speed told right after the start level. A run at
// full speed makes the same format-1 link as ever, and a game that reads only format 1
// refuses an assisted run's link as one of a later version rather than take it for a run
// at full speed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Script.h"
#include "toolkit/RunTimer.h"
#include "world/LevelFile.h"

namespace quill {

constexpr char kRunLinkVersion = '1';
// What a run link may hold: what a script may (an hour of play in at most four commands a
// frame, kMaxScriptFrames and kMaxScriptCommands of sim/Script.h), in at most 1 MiB of
// text (the levels it may carry take up to 512 KiB, kMaxLevelLinkChars; an hour's
// recording with an event in every frame about as much again). Anything more is refused
// before it is played.
constexpr std::size_t kMaxRunLinkChars = std::size_t{1} << 20;
constexpr char kAssistedRunLinkVersion = '2';  // format 1 and the speed

struct Run {
    RecordingHeader header;               // the levels' SHA-256, the start-up seconds, the start level, the speed
    std::vector<ScriptCommand> commands;  // the recording's inputs
    std::optional<LevelNumbers> levels;   // the levels themselves, when they are not the shipped ones
    std::vector<Split> splits;            // each split, with the state's hash on its frame
    Split end;                            // the last frame (room 0) and its hash
};

// The recording of a run as a script (the header first), to replay or to keep.
Script recordingOf(const Run& run);

std::string runLink(const Run& run);
// The run a link holds; nothing, with `problem` set to one sentence for the player, when
// the text is not a whole run link, holds more than the limits above, or is not the very
// text runLink makes of the run it holds (one run, one text: a server may name a run by
// its link).
std::optional<Run> readRunLink(std::string_view text, std::string& problem);

}  // namespace quill
