// SfmlPlatform.h — the desktop window on SFML 2.5: it gathers each frame's input from the
// window's events (through the shared input map), plays each frame's sounds, draws each
// frame's picture (PictureReplay.h, this window being the Canvas) and paces the frames
// (FrameClock.h). It is the game's Devices (runner/Devices.h) and the picture's Canvas;
// the loop that runs the game in it is Desktop.h.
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
#include <string_view>
#include <vector>

#include "game/Frame.h"
#include "game/Picture.h"
#include "toolkit/EventQueue.h"
#include "toolkit/FrameClock.h"
#include "toolkit/InputMap.h"
#include "toolkit/Letterbox.h"
#include "toolkit/PictureReplay.h"
#include "platform/sfml/SoundBank.h"
#include "runner/Devices.h"

namespace quill {

// How the player wants the window: its size as a multiple of 640 x 384, or fullscreen.
struct WindowOptions {
    static constexpr unsigned kMaxScale = 8;
    unsigned scale = 1;
    bool fullscreen = false;
};

class SfmlPlatform final : public Canvas, public Devices {
public:
    explicit SfmlPlatform(WindowOptions options = {}) : options_(options), fullscreen_(options.fullscreen) {}
    SfmlPlatform(const SfmlPlatform&) = delete;
    SfmlPlatform& operator=(const SfmlPlatform&) = delete;

    // --- start-up, in the game's order ------------------------------------------------
    // Starts (and resets) the start-up clock, and the sounds' worker with it.
    void startClock() override;
    // Opens the 640 x 384 window (or the size and mode the options ask for).
    void openWindow(std::string_view title) override;
    // Loads the font at the character size the game asks for (18). Failure leaves it empty.
    void loadFont(const std::string& path) override;
    // Paces the frames at this many a second (0: no limit).
    void setFrameRate(unsigned framesPerSecond) override;
    // Decodes a whole sound file into its buffer (on the worker) and makes its sound.
    // Failure leaves the sound silent.
    void loadSound(SoundId id, const std::string& path) override;
    // Loads one copy of the sprite sheet, smoothing off. Failure leaves it empty.
    void loadImage(ImageId id, const std::string& path) override;

    // --- each frame -------------------------------------------------------------------
    // Moves every event that has arrived into the game's own queue, through the input map
    // (the window's own keys act at once and never reach the queue).
    void pumpEvents();
    // The oldest event in the game's queue; false when none waits.
    bool takeEvent(Event& event) { return events_.take(event); }
    // The frame's input: the events pumped, at most one taken, the keys held, the clock
    // and the music's status.
    FrameInput nextFrame();
    float clockSeconds() const { return clock_.getElapsedTime().asSeconds(); }
    // The music as the device reports it (stopped, without waiting for the worker, while
    // the game has asked nothing of any sound yet).
    SoundStatus music() const override;
    // Plays, pauses, stops and loops the sounds as the frame asks.
    void play(const FrameOutput& output) override;
    // Clears the window and draws the picture; display() shows it, paced.
    void draw(const Picture& picture);
    void display();

    // Reads back the window's current picture (for screenshots and tests).
    sf::Image capture() const;
    // Whether the frame pacing uses SFML's own limit instead of ours (for comparison).
    void useLibraryFrameLimit(bool on) { libraryLimit_ = on; }

    // --- Canvas: the picture's things in the picture's pixels ---------------------------
    void clear(Color color) override;
    void sprite(ImageId image, const CellRect& cell, float x, float y, float scaleX, float scaleY,
                bool mirrored, float angle, Color color) override;
    void text(std::string_view text, float x, float y, unsigned size, float stretchY, Color color) override;
    void rect(float x, float y, float width, float height, Color color) override;
    float textWidth(std::string_view text, unsigned size) const override;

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
    bool soundsAsked_ = false;    // the game has asked something of a sound
    std::string title_;
    PictureRect picture_;
    // The size of the window we just made: its first resize event is ours, not the player's.
    std::optional<sf::Vector2u> madeSize_;
    InputMap inputs_;
    std::vector<Event> mapped_;

    sf::Clock clock_;
    std::optional<sf::RenderWindow> window_;
    std::optional<sf::Font> font_;
    // The buffers and their sounds; asking for a sound waits for the decoding worker.
    mutable SoundBank sounds_;
    std::optional<sf::Texture> actorSheet_;
    std::optional<sf::Texture> tileSheet_;
    EventQueue events_;
    FrameClock pacer_{0};
    unsigned frameRate_ = 0;
    bool libraryLimit_ = false;
};

}  // namespace quill
