// ScriptedPlatform.h — the headless platform: no window, no sound device, no display.
//
// Events are fed in by the caller (an input script, a test, the solver) and queue up
// exactly as in the window, updating the held keys as they arrive. The clock advances
// a fixed 1/120 s per displayed frame. It records what the last frame drew and which
// sounds were started in it, and keeps each sound's status as the window's would be.
// It is a plain value: copying it copies the whole outside world of a game.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/EventQueue.h"
#include "platform/Platform.h"

namespace quill {

struct DrawCall {
    enum class Kind { Sprite, Text, Rect } kind = Kind::Sprite;
    Sprite sprite;
    Text text;
    Rect rect;
    View view;  // the view it was drawn through
};

class ScriptedPlatform final : public Platform {
public:
    // --- fed by the caller ---
    void arrive(const Event& event) { events_.arrive(event); }
    void pressKey(int key) { arrive(Event{EventType::KeyPressed, key}); }
    void releaseKey(int key) { arrive(Event{EventType::KeyReleased, key}); }
    // The held keys become exactly these, with no event.
    void hold(const std::vector<int>& keys) { events_.hold(keys); }
    // Seconds already on the start-up clock when the first screen begins.
    void setStartupSeconds(double seconds) {
        clockBase_ = seconds;
        framesAtBase_ = 0;
    }
    // The clock reads `seconds` at the next frame and runs on 1/120 s per frame from there.
    void setClock(double seconds) {
        clockBase_ = seconds;
        framesAtBase_ = framesShown_;
    }
    // Whether draw calls are kept (tests and traces); the solver turns this off.
    void recordDraws(bool on) { recordDraws_ = on; }
    bool keepsDrawing() const override { return recordDraws_; }

    // --- what happened ---
    long framesShown() const { return framesShown_; }
    const std::vector<DrawCall>& lastFrame() const { return shown_; }
    const std::vector<SoundId>& soundsStartedLastFrame() const { return startedShown_; }
    const std::string& windowTitle() const { return title_; }
    const View& view() const { return view_; }
    bool soundLoaded(SoundId id) const { return soundLoaded_[index(id)]; }
    bool loop(SoundId id) const { return loop_[index(id)]; }
    std::size_t pendingEvents() const { return events_.pending(); }
    unsigned frameRateLimit() const { return frameRate_; }

    // --- Platform ---
    void startClock() override {
        framesShown_ = 0;
        framesAtBase_ = 0;
    }
    void createWindow(const std::string& title) override { title_ = title; }
    void loadFont(const std::string&, unsigned) override {}
    void setFrameRateLimit(unsigned framesPerSecond) override { frameRate_ = framesPerSecond; }
    void loadSound(SoundId id, const std::string& path) override;
    void loadImage(ImageId, const std::string&) override {}

    bool pollEvent(Event& event) override { return events_.take(event); }
    bool isKeyHeld(int key) const override { return events_.isHeld(key); }
    float clockSeconds() const override {
        return static_cast<float>(clockBase_ + static_cast<double>(framesShown_ - framesAtBase_) / 120.0);
    }

    void clear(Color) override { drawing_.clear(); }
    void setView(const View& view) override { view_ = view; }
    void draw(const Sprite& sprite) override;
    void draw(const Text& text) override;
    void draw(const Rect& rect) override;
    void display() override;

    void play(SoundId id) override;
    void pause(SoundId id) override;
    void stop(SoundId id) override { status_[index(id)] = SoundStatus::Stopped; }
    void setLoop(SoundId id, bool loop) override { loop_[index(id)] = loop; }
    SoundStatus status(SoundId id) const override { return status_[index(id)]; }

private:
    // Keeps one draw call, with the view it was drawn through, when drawing is kept.
    template <typename T>
    void keep(DrawCall::Kind kind, T DrawCall::*member, const T& what) {
        if (!recordDraws_) return;
        DrawCall call;
        call.kind = kind;
        call.*member = what;
        call.view = view_;
        drawing_.push_back(call);
    }

    static std::size_t index(SoundId id) { return static_cast<std::size_t>(id); }

    EventQueue events_;
    double clockBase_ = 0;   // the clock's reading at frame framesAtBase_
    long framesAtBase_ = 0;
    long framesShown_ = 0;
    std::string title_;
    unsigned frameRate_ = 0;
    View view_;
    bool recordDraws_ = true;
    std::vector<DrawCall> drawing_, shown_;
    std::vector<SoundId> started_, startedShown_;
    std::array<bool, kSoundCount> soundLoaded_{};
    std::array<bool, kSoundCount> loop_{};
    std::array<SoundStatus, kSoundCount> status_{};
};

}  // namespace quill
