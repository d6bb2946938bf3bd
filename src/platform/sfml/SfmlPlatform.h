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
#include <string>
#include <vector>

#include "platform/EventQueue.h"
#include "platform/FramePacer.h"
#include "platform/InputMap.h"
#include "platform/Letterbox.h"
#include "platform/Platform.h"
#include "platform/sfml/SoundBank.h"

namespace quill {

// How the player wants the window: its size as a multiple of 640 x 384, or fullscreen.
struct WindowOptions {
    static constexpr unsigned kMaxScale = 8;
    unsigned scale = 1;
    bool fullscreen = false;
};

class SfmlPlatform final : public Platform {
public:
    explicit SfmlPlatform(WindowOptions options = {}) : options_(options), fullscreen_(options.fullscreen) {}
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
    // (Re)makes the window, windowed or fullscreen; textures, font and sounds live on.
    void openWindow();
    // Fits the picture to the window's size, after it opened or changed size.
    void fitToWindow();
    // The view in picture pixels, (0, 0) at the picture's top-left corner.
    sf::View pictureView() const;
    // One window event as it arrives: the window's own keys act at once, the player's
    // keys and gamepads reach the game's queue as the game's keys.
    void arrive(const sf::Event& e);
    void act(WindowAction action);
    // The sound of `id` (waiting for the sounds still being decoded), or nothing if it
    // was never loaded.
    sf::Sound* sound(SoundId id) const { return sounds_.sound(id); }
    const sf::Texture* texture(ImageId id) const;
    void waitForNextFrame();

    WindowOptions options_;
    bool fullscreen_ = false;
    bool muted_ = false;
    bool windowKeyText_ = false;  // the last event was a window key's press
    std::string title_;
    PictureRect picture_;
    // The size of the window we just made: its first resize event is ours, not the player's.
    std::optional<sf::Vector2u> madeSize_;
    InputMap inputs_;
    std::vector<Event> mapped_;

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
