// RunVariants.h — many different runs that each play the whole game, for the server's
// tests and benchmarks: the shipped whole-game recording (examples/whole-game.rec) with
// a different start-up clock in its header each time (the title reads it, the game plays
// the same), made into run links; and other level sets it finishes too (the shipped
// levels with one background tile of level 1 drawn as another background tile).
//
//   const quill::LevelNumbers levels = quill::testsupport::tweakedLevels(2);
//   const std::string link = quill::testsupport::wholeGameRun(levels, 7);
#pragma once

#include <string>

#include "platform/scripted/RunCheck.h"
#include "record/Recorder.h"
#include "record/RunLink.h"
#include "sim/Script.h"
#include "world/LevelFile.h"

#ifndef QUILL_SOURCE_DIR
#define QUILL_SOURCE_DIR "."
#endif

namespace quill::testsupport {

inline const std::string& sourceDir() {
    static const std::string dir = QUILL_SOURCE_DIR;
    return dir;
}

inline const LevelNumbers& shippedLevels() {
    static const LevelNumbers levels = readLevelNumbers(sourceDir() + "/assets/level1.txt");
    return levels;
}

inline const Script& wholeGameRecording() {
    static const Script script = [] {
        std::string error;
        const std::optional<Script> s = loadScript(sourceDir() + "/examples/whole-game.rec", error);
        return s ? *s : Script{};
    }();
    return script;
}

// The shipped levels with level 1's top-left tile (background, code 1) drawn as code 4
// (background too) when `variant` is 1, and so on along the top row: another set of
// levels, played exactly as the shipped ones. Variant 0 is the shipped levels.
inline LevelNumbers tweakedLevels(int variant) {
    LevelNumbers levels = shippedLevels();
    if (variant > 0) levels.values.at(static_cast<std::size_t>(kLevelHeaderValues + variant - 1)) = 4;
    return levels;
}

// The whole-game run on `levels`, told apart by `variant` (its start-up clock); the link
// carries the levels when they are not the shipped ones.
inline std::string wholeGameRun(const LevelNumbers& levels, int variant) {
    Script recording = wholeGameRecording();
    recording.recording->levelsSha256 = levelsSha256(levels);
    recording.recording->startupSeconds = variant / 1000.0;
    return runLink(runOf(recording, levels, levelsSha256(levels) != levelsSha256(shippedLevels())));
}

}  // namespace quill::testsupport
