// Desktop.h — the game in the desktop window, from start-up to quit: each frame the frame
// runner (runner/FrameRunner.h) takes the window's input (or a replay's), steps the game,
// plays its sounds through the window and writes the recording and the trace; the window
// then shows the frame's picture. What is the desktop's own lives here: the files of
// `--record`, `--trace` and `--replay`, writing them out at least once a second and on a
// signal to stop, and the best run kept on disk (BestRun.h).
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/sfml/SfmlPlatform.h"
#include "record/Racing.h"
#include "record/Recorder.h"
#include "runner/FrameRunner.h"
#include "toolkit/Assets.h"

namespace quill {

// The files a desktop game reads and writes besides its assets.
struct DesktopFiles {
    std::string record;  // --record FILE
    std::string trace;   // --trace FILE
    std::string replay;  // --replay FILE
    bool force = false;  // --force: replay a recording made on other levels
};

class DesktopGame {
public:
    DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;
    ~DesktopGame();

    // Reads the replay and opens the files to write, for a game on `levels` (named
    // `levelsName` in messages) that begins play on `startLevel` (0: not asked, level 1;
    // a replayed recording begins where it began, and refuses to be asked otherwise).
    // False with `error` set (one line, naming the file) when one cannot be used: the
    // game then does not start.
    bool open(const DesktopFiles& files, const std::string& levelsName, const LevelNumbers& levels,
              int startLevel, std::string& error);

    // The level play begins on: the one asked for, or the replayed recording's.
    int startLevel() const { return startLevel_; }

    // Hands a runner whose game has started the frames' input (the replay's, else
    // `live`), the recording and the trace; `frameShown` after every frame then writes
    // them out once half a second has passed since the last time.
    void attach(FrameRunner& runner, InputSource& live);
    void frameShown();

    // Starts the game up in `window` and runs it until it quits, the replay runs out or a
    // signal to stop comes (SIGINT, SIGTERM, SIGHUP): the recording and the trace are
    // written out at least once a second and on every one of these ways out, and after a
    // signal the program then ends as the signal would have ended it. `racing` says what
    // the racer sees beside the game: the timer, a ghost; a whole run that beats the best
    // on these levels is kept (BestRun.h). While the window's settings are open the game
    // takes no step; the speed a recording begins at is the one it keeps.
    void run(SfmlPlatform& window, const AssetPaths& paths, RacingOptions racing);

private:
    class TraceFile;
    void writeOut();

    std::chrono::steady_clock::time_point lastWrite_;
    LevelNumbers levels_;
    int startLevel_ = 1;
    std::optional<Script> replay_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<TraceFile> trace_;
};

}  // namespace quill
