// SfmlPlatform.h — the real window, keyboard, drawing, sound and clock, on SFML 2.5.
//
// The SFML objects are members in the order the game builds them, so C++ destroys them
// in exactly the reverse order: every sound before its buffer, every sprite's texture
// after the last draw, the font before the window, and the window (with its graphics
// context) last of all. Each is made only when the game's start-up asks for it, after the
// start-up clock has started: making a window or a texture sets up the graphics context,
// and making a sound opens the audio device, which is time the title screen must count.
// The sounds are decoded on a worker thread of their own (SoundBank.h) while the game's
// thread goes on to the window, the sprite sheets and the first title frame.
#pragma once

#include <SFML/Audio.hpp>
#include <SFML/Graphics.hpp>
#include <optional>

#include "platform/EventQueue.h"
#include "platform/FramePacer.h"
#include "platform/Platform.h"
#include "platform/sfml/SoundBank.h"

namespace quill {

class SfmlPlatform final : public Platform {
public:
    SfmlPlatform() = default;
    SfmlPlatform(const SfmlPlatform&) = delete;
    SfmlPlatform& operator=(const SfmlPlatform&) = delete;

    void startClock() override;
    void createWindow(const std::string& title) override;
    void loadFont(const std::string& path, unsigned characterSize) override;
    void setFrameRateLimit(unsigned framesPerSecond) override;
    void loadSound(SoundId id, const std::string& path) override;
    void loadImage(ImageId id, const std::string& path) override;

    bool pollEvent(Event& event) override;
    bool isKeyHeld(int key) const override { return events_.isHeld(key); }
    float clockSeconds() const override { return clock_.getElapsedTime().asSeconds(); }

    void clear(Color color) override;
    void setView(const View& view) override;
    void draw(const Sprite& sprite) override;
    void draw(const Text& text) override;
    void draw(const Rect& rect) override;
    void display() override;

    void play(SoundId id) override {
        if (auto* s = sound(id)) s->play();
    }
    void pause(SoundId id) override {
        if (auto* s = sound(id)) s->pause();
    }
    void stop(SoundId id) override {
        if (auto* s = sound(id)) s->stop();
    }
    void setLoop(SoundId id, bool loop) override {
        if (auto* s = sound(id)) s->setLoop(loop);
    }
    SoundStatus status(SoundId id) const override;

    // Reads back the window's current picture (for screenshots and tests).
    sf::Image capture() const;
    // Whether the frame pacing uses SFML's own limit instead of ours (for comparison).
    void useLibraryFrameLimit(bool on) { libraryLimit_ = on; }

private:
    // The sound of `id` (waiting for the sounds still being decoded), or nothing if it
    // was never loaded.
    sf::Sound* sound(SoundId id) const { return sounds_.sound(id); }
    const sf::Texture* texture(ImageId id) const;
    void waitForNextFrame();

    sf::Clock clock_;
    std::optional<sf::RenderWindow> window_;
    std::optional<sf::Font> font_;
    View view_;
    // The buffers and their sounds; asking for a sound waits for the decoding worker.
    mutable SoundBank sounds_;
    std::optional<sf::Texture> actorSheet_;
    std::optional<sf::Texture> tileSheet_;
    EventQueue events_;
    FramePacer pacer_;
    unsigned frameRate_ = 0;
    bool libraryLimit_ = false;
};

}  // namespace quill
