// BestRun.h — where the desktop keeps the best run of each level file: a run link a file,
// DATA/quillibrant/best/SHA.run, DATA being $XDG_DATA_HOME, else ~/.local/share, and SHA
// the levels' SHA-256 (record/Recorder.h). The page keeps its own in the browser's storage.
#pragma once

#include <optional>
#include <string>

#include "record/RunLink.h"

namespace quill {

// The file of the best run on these levels ("" when neither folder is known).
std::string bestRunPath(const std::string& levelsSha256);
// The best run kept for these levels, if one is (and reads).
std::optional<Run> loadBestRun(const std::string& levelsSha256);
// Keeps `run` as the best on its levels; false with `error` set when it cannot be written.
bool saveBestRun(const Run& run, std::string& error);

}  // namespace quill
