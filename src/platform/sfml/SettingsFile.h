// SettingsFile.h — where the desktop keeps the player's settings (toolkit/Settings.h):
// CONFIG/quillibrant/controls.conf, CONFIG being $XDG_CONFIG_HOME, else ~/.config, or the
// file `quillibrant --controls FILE` names. Read once at start; written when the player
// changes a setting (the F1 overlay, --speed).
//
// A file that is not there gives the defaults and nothing is said. A file that cannot be
// read (a folder, a FIFO, no permission, too large) or parsed gives the defaults and one
// line naming the file and the line, and is left as it was: only when the player then
// saves settings is it moved aside (to FILE.broken, once) for the new one.
#pragma once

#include <string>

#include "toolkit/Settings.h"

namespace quill {

struct SettingsFile {
    std::string path;       // "" when no folder is known (neither XDG_CONFIG_HOME nor HOME)
    Settings settings;
    bool broken = false;    // the file is there but could not be read or parsed
    bool present = false;   // the file was there and read
};

// CONFIG/quillibrant/controls.conf, or "" when neither variable is set.
std::string defaultSettingsPath();

// The settings kept at `path`; `said` is set to one line when the file is there but
// cannot be used ("PATH:LINE: problem; ...").
SettingsFile readSettingsFile(const std::string& path, std::string& said);

// Writes `settings` to the file (its folders made, written beside and moved into place,
// so that a file half written never replaces the last). A broken file is moved aside
// first, and `said` says where. False with `error` set (one line, naming the file).
bool saveSettingsFile(SettingsFile& file, const Settings& settings, std::string& said, std::string& error);

}  // namespace quill
