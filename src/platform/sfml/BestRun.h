// BestRun.h — where the desktop keeps the best run of each level file: a run link a file,
// DATA/quillibrant/best/SHA.run, DATA being $XDG_DATA_HOME, else ~/.local/share, and SHA
// the levels' SHA-256 (record/Recorder.h). The page keeps its own in the browser's storage.
//
// A best run is never lost: a file that is there but cannot be taken as the best run of
// these levels (it cannot be read, is cut short or changed, was made by a later version
// of the game, is a run on other levels or not a whole run) is not replaced by the next
// run. It is moved aside, once, under a name that says why (SHA.run.unreadable,
// .broken, .later-version, .other-levels, .not-whole, .assisted; a number added when that name is
// taken), the player is told, and the next whole run is kept beside it.
#pragma once

#include <optional>
#include <string>

#include "record/RunLink.h"

namespace quill {

// The file of the best run on these levels ("" when neither folder is known).
std::string bestRunPath(const std::string& levelsSha256);

struct KeptBest {
    std::optional<Run> run;  // the best run kept, when one reads
    std::string note;        // for the player, once: a file that could not be taken, kept aside
};
// The best run kept for these levels, if one is and reads; a file that does not is moved
// aside (`note` says where), and a `.new` file left by a save that failed is removed.
KeptBest loadBestRun(const std::string& levelsSha256);

// Keeps `run` as the best on its levels; false with `error` set when it cannot be written
// (nothing half written is left behind).
bool saveBestRun(const Run& run, std::string& error);

}  // namespace quill
