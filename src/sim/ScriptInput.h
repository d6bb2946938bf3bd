// ScriptInput.h — the input of a game played from a script (Script.h): the events queue
// up and the held keys follow them exactly as in the window (EventQueue), and the
// start-up clock advances a fixed 1/120 s a frame from where the script sets it.
//
// The simulator, the desktop's and the page's replays, and the recorder (which keeps the
// input a replay of its recording will see) all take their FrameInputs from here.
#pragma once

#include "game/Frame.h"
#include "toolkit/EventQueue.h"
#include "sim/Script.h"

namespace quill {

class ScriptedInput {
public:
    // --- fed by the script, a test or a tool ---
    void arrive(const Event& event) { queue_.arrive(event); }
    void pressKey(int key) { arrive(Event{EventType::KeyPressed, key}); }
    void releaseKey(int key) { arrive(Event{EventType::KeyReleased, key}); }
    // The held keys become exactly these, with no event.
    void hold(const KeySet& keys) { queue_.hold(keys); }
    // The clock reads `seconds` at the next frame and runs on 1/120 s a frame from there.
    void setClock(double seconds) {
        clockBase_ = seconds;
        framesAtBase_ = frames_;
    }
    // Hands over one command, as the window would have delivered it: key presses and
    // window events queue up, `held` and `clock` set the held keys and the clock. A
    // `frames` command is the caller's to run.
    void feed(const ScriptCommand& command);

    // The input of the next frame (at most one event taken), which is then counted.
    FrameInput nextFrame(SoundStatus music) {
        const FrameInput in = queue_.nextFrame(clockSeconds(), music);
        ++frames_;
        return in;
    }

    // The clock's reading at the next frame.
    float clockSeconds() const {
        return static_cast<float>(clockBase_ + static_cast<double>(frames_ - framesAtBase_) / kFrameRate);
    }
    long frames() const { return frames_; }
    const EventQueue& queue() const { return queue_; }

private:
    EventQueue queue_;
    double clockBase_ = 0;  // the clock's reading at frame framesAtBase_
    long framesAtBase_ = 0;
    long frames_ = 0;       // frames whose input has been taken
};

// The keys of a command, as a set.
KeySet keySet(const std::vector<int>& keys);

// Walks through a script one displayed frame at a time (the replays).
class ScriptCursor {
public:
    explicit ScriptCursor(const Script& script) : script_(&script) {}
    // Feeds `input` the commands that come before the next frame. False when the script
    // has no frame left.
    bool nextFrame(ScriptedInput& input);

private:
    const Script* script_;
    std::size_t next_ = 0;
    long framesLeft_ = 0;  // of the `frames` command being run
};

}  // namespace quill
