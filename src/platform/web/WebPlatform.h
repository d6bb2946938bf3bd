// WebPlatform.h — the game in a browser page: a canvas 2D context, Web Audio, the page's
// keyboard, focus and mouse, and the wall clock, reached through Emscripten.
//
// The page steps the game 120 times per second of wall time on the display's animation
// frames (StepClock), and shows only the last step's picture: so the drawing is kept as
// a list of draw calls per frame, and `present` draws the last shown list to the canvas
// once per animation frame. Events arrive from the page's listeners (web/quill.js) into
// the same event queue as on the desktop, and the game takes at most one a frame.
// Sounds are Web Audio buffers decoded by the page before the game starts.
#pragma once

#include <vector>

#include "platform/EventQueue.h"
#include "platform/Platform.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace quill {

// Draws one recorded frame to the page's canvas (either platform's list of draw calls).
void presentToCanvas(const std::vector<DrawCall>& frame, Color clearColor);

// The page's sound calls, shared by the live game and by replays.
void webPlaySound(SoundId id);
void webPauseSound(SoundId id);
void webStopSound(SoundId id);
void webSetSoundLoop(SoundId id, bool loop);
SoundStatus webSoundStatus(SoundId id);

class WebPlatform final : public Platform {
public:
    // --- fed by the page ---
    void arrive(const Event& event) { events_.arrive(event); }
    // The frame last shown, its clear colour, and whether a new one was shown since the
    // last call of `takeShown`.
    const std::vector<DrawCall>& shownFrame() const { return shown_; }
    Color shownClearColor() const { return shownClear_; }
    bool takeShown() {
        const bool fresh = fresh_;
        fresh_ = false;
        return fresh;
    }

    // --- Platform ---
    void startClock() override;
    void createWindow(const std::string& title) override;
    void loadFont(const std::string& path, unsigned characterSize) override;
    void setFrameRateLimit(unsigned) override {}  // the page's StepClock paces the steps
    void loadSound(SoundId id, const std::string& path) override;
    void loadImage(ImageId id, const std::string& path) override;

    bool pollEvent(Event& event) override { return events_.take(event); }
    bool isKeyHeld(int key) const override { return events_.isHeld(key); }
    float clockSeconds() const override;

    void clear(Color color) override;
    void setView(const View& view) override { view_ = view; }
    void draw(const Sprite& sprite) override { record(DrawCall::Kind::Sprite).sprite = sprite; }
    void draw(const Text& text) override { record(DrawCall::Kind::Text).text = text; }
    void draw(const Rect& rect) override { record(DrawCall::Kind::Rect).rect = rect; }
    void display() override;

    void play(SoundId id) override { webPlaySound(id); }
    void pause(SoundId id) override { webPauseSound(id); }
    void stop(SoundId id) override { webStopSound(id); }
    void setLoop(SoundId id, bool loop) override { webSetSoundLoop(id, loop); }
    SoundStatus status(SoundId id) const override { return webSoundStatus(id); }

private:
    DrawCall& record(DrawCall::Kind kind);

    EventQueue events_;
    double clockStart_ = 0;
    View view_;
    Color clear_{0, 0, 0, 255}, shownClear_{0, 0, 0, 255};
    std::vector<DrawCall> drawing_, shown_;
    bool fresh_ = false;
};

}  // namespace quill
