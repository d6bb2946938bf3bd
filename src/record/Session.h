// Session.h — the real game's run with its recording, its trace and its replay.
//
// `quillibrant --record FILE` writes what the rules read in each frame (Recorder.h);
// `--trace FILE` writes the simulator's JSON Lines trace of every displayed frame;
// `--replay FILE` plays a recording or a simulator script in place of the keyboard and
// the clock (the window's own close still quits). The session stands between the Game
// and the window as its Platform: it passes drawing and sound through, watches what the
// rules read, and answers their reads from the script when replaying.
#pragma once

#include <bitset>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "record/Recorder.h"
#include "platform/scripted/Script.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "sim/Simulation.h"

namespace quill {

struct SessionOptions {
    std::string record;  // --record FILE
    std::string trace;   // --trace FILE
    std::string replay;  // --replay FILE
    bool force = false;  // --force: replay a recording made on another level file
};

class Session final : public Platform {
public:
    explicit Session(Platform& window) : window_(window) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() override;

    // Reads the replay and opens the files to write. False with `error` set (one line,
    // naming the file) when one cannot be used: the game then does not start.
    bool open(const SessionOptions& options, const std::string& levelsPath, std::string& error);

    // The whole program: start-up, the screens and the frame loop until a quit, the end of
    // the replay, or a signal to stop (SIGINT, SIGTERM, SIGHUP). The recording and the
    // trace are written out at least once a second and on every one of these ways out.
    void run(Game& game);

    // --- Platform: passed to the window, watched, or answered from the replay ---
    void startClock() override;
    void createWindow(const std::string& title) override { window_.createWindow(title); }
    void loadFont(const std::string& path, unsigned size) override { window_.loadFont(path, size); }
    void setFrameRateLimit(unsigned fps) override { window_.setFrameRateLimit(fps); }
    void loadSound(SoundId id, const std::string& path) override { window_.loadSound(id, path); }
    void loadImage(ImageId id, const std::string& path) override { window_.loadImage(id, path); }

    bool pollEvent(Event& event) override;
    bool isKeyHeld(int key) const override;
    float clockSeconds() const override;

    void clear(Color color) override { window_.clear(color); }
    void setView(const View& view) override { window_.setView(view); }
    void draw(const Sprite& sprite) override { window_.draw(sprite); }
    void draw(const Text& text) override { window_.draw(text); }
    void draw(const Rect& rect) override { window_.draw(rect); }
    void display() override;

    void play(SoundId id) override;
    void pause(SoundId id) override { window_.pause(id); }
    void stop(SoundId id) override { window_.stop(id); }
    void setLoop(SoundId id, bool loop) override { window_.setLoop(id, loop); }
    SoundStatus status(SoundId id) const override { return window_.status(id); }

private:
    void writeOut();

    Platform& window_;
    // Replaying: the script, and the headless platform that holds its queue, keys and clock.
    std::optional<Script> replayScript_;
    std::optional<ScriptCursor> cursor_;
    ScriptedPlatform replayInput_;
    // Recording and tracing.
    std::unique_ptr<Recorder> recorder_;
    std::FILE* trace_ = nullptr;
    std::string tracePath_;
    std::string traceBuffer_;  // the line being written
    bool traceFailed_ = false;
    std::chrono::steady_clock::time_point lastWrite_;
    // What the rules read in the frame being made, and what the trace shows of it.
    Event taken_;
    mutable std::vector<float> clockReadings_;
    std::vector<SoundId> soundsStarted_, soundsShown_;
    long framesShown_ = 0;
};

}  // namespace quill
