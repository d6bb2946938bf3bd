// Replay.h — plays an input script in a Simulation and tells which levels it went
// through and when: the examples, the recordings and the solver's scripts are all
// judged this way.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/scripted/Simulation.h"
#include "record/Recorder.h"
#include "record/Sha256.h"

namespace quill::testsupport {

// The SHA-256 of a whole file's bytes, as sha256sum prints it.
inline std::string fileSha256(const std::string& path) { return sha256Hex(readLevelText(path).value_or("")); }

struct ReplayLog {
    std::vector<int> levelsEntered;  // levelNumber each time it changed, the start included
    long frames = 0;                 // frames run
    long lastChangeFrame = -1;       // the frame on which levelNumber last changed
    std::size_t commandsRun = 0;     // commands played to their end before the game stopped
    bool allCommandsRun = false;
};

// The options that play `script` (read from `file`) with `paths` as the simulator plays
// it with --screens: a plain script from the title; a recording from its own start-up
// time, after its level file's checksum has been checked against paths.levels (a
// mismatch fails the test, with `hint` after the reason).
inline SimOptions optionsToReplay(const Script& script, const std::string& file, const AssetPaths& paths,
                                  const std::string& hint = "") {
    SimOptions options;
    options.paths = paths;
    options.screens = true;
    if (script.recording) {
        std::string error;
        EXPECT_TRUE(recordingFitsLevels(*script.recording, file, paths.levels, readLevelNumbers(paths.levels), error))
            << error << hint;
        options.startupSeconds = script.recording->startupSeconds;
        options.startLevel = script.recording->startLevel;
    }
    return options;
}

// Applies the script's commands in order until the game stops; `onFrame` sees every frame.
inline ReplayLog replay(Simulation& sim, const Script& script, const Simulation::FrameObserver& onFrame = {}) {
    ReplayLog r;
    r.levelsEntered.push_back(sim.state().levelNumber);
    const auto observe = [&](const Simulation& s) {
        r.frames = s.frames();
        if (s.state().levelNumber != r.levelsEntered.back()) {
            r.levelsEntered.push_back(s.state().levelNumber);
            r.lastChangeFrame = s.frames();
        }
        if (onFrame) onFrame(s);
    };
    for (const ScriptCommand& command : script.commands) {
        if (!sim.apply(command, observe)) break;
        ++r.commandsRun;
    }
    r.allCommandsRun = r.commandsRun == script.commands.size();
    return r;
}

}  // namespace quill::testsupport
