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
//
// The player's settings (SettingsFile.h) are the window's: the controls in the input map,
// the game's speed in the pacing and the start-up clock, the large captions drawn over or
// below the picture, the two volumes. F1 (or a gamepad's Back button) opens them over the
// game (SettingsOverlay.h); while they are open the game takes no step, its clock stands
// and its sounds wait, and what the player changes is saved when they close.
#pragma once

#include <SFML/Audio.hpp>
#include <SFML/Graphics.hpp>
#include <array>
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
#include "platform/sfml/SettingsFile.h"
#include "platform/sfml/SettingsOverlay.h"
#include "platform/sfml/SoundBank.h"
#include "runner/Devices.h"
#include "toolkit/Captions.h"
#include "toolkit/GameSpeed.h"

namespace quill {

// How the player wants the window: its size as a multiple of 640 x 384, or fullscreen.
struct WindowOptions {
    static constexpr unsigned kMaxScale = 8;
    unsigned scale = 1;
    bool fullscreen = false;
};

class SfmlPlatform final : public Canvas, public Devices {
public:
    explicit SfmlPlatform(WindowOptions options = {});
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

    // --- the player's settings ---------------------------------------------------------
    // The settings to play with, and the file they are kept in (called before start-up).
    void useSettings(SettingsFile file);
    const Settings& settings() const { return settings_; }
    // Saves the settings now (a speed asked for on the command line); says on standard
    // error when it cannot.
    void saveSettings();
    // The speed cannot change from now on (a recording's header says it).
    void fixSpeed(bool fixed) { speedFixed_ = fixed; }
    int speed() const { return settings_.speed; }
    // After each frame the game ran: the options that save holding keys see its state,
    // and the large captions take its text.
    void frameDone(const GameState& state);
    // Whether the settings are open over the game: then the game takes no step, and each
    // frame is showSettings' instead (the window's events, the last picture and the
    // settings over it, shown).
    bool settingsOpen() const { return overlay_.isOpen(); }
    void showSettings(const Picture& picture);

    // --- each frame -------------------------------------------------------------------
    // Moves every event that has arrived into the game's own queue, through the input map
    // (the window's own keys act at once and never reach the queue).
    void pumpEvents();
    // The oldest event in the game's queue; false when none waits.
    bool takeEvent(Event& event) { return events_.take(event); }
    // The frame's input: the events pumped, at most one taken, the keys held, the clock
    // and the music's status.
    FrameInput nextFrame();
    // The start-up clock, running at the game's speed (and not while the settings are open).
    float clockSeconds() const;
    // The music as the device reports it (stopped, without waiting for the worker, while
    // the game has asked nothing of any sound yet).
    SoundStatus music() const override;
    // Plays, pauses, stops and loops the sounds as the frame asks.
    void play(const FrameOutput& output) override;
    // Clears the window and draws the picture, the large captions and the settings when
    // they are open; display() shows it, paced.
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
    // An event while the settings are open: the keys and buttons move through them (true:
    // the event was theirs).
    bool arriveInSettings(const sf::Event& e);
    void openSettings();
    // Closes them, saving what changed; `forced` (the window is closing): controls that
    // could not be played with are left as they were.
    void closeSettings(bool forced = false);
    // The game's time stands while the settings are open: its clock, its sounds.
    void freeze();
    void thaw();
    // The band below the picture in its own pixels (640 across at 1x), for its captions.
    sf::View bandView() const;
    // A view in the pixels of a part of the window, (0, 0) at its top-left corner.
    sf::View viewOf(const PictureRect& rect) const;
    float volumeOf(SoundId id) const;
    // Puts the settings to work: the input map's controls and options, the pacing, the
    // captions' place (the window's size with it) and the volumes.
    void apply(const Settings& settings);
    void applyVolumes();
    // The picture's frames a second at the game's speed (0: no pacing).
    unsigned pacedRate() const;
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
    // The settings: in use, in their file, and open over the game.
    Settings settings_;
    SettingsFile file_;
    SettingsOverlay overlay_;
    Settings openedWith_;              // the settings as the overlay opened
    bool speedFixed_ = false;
    bool frozen_ = false;              // the game's clock and sounds stand (the settings are open)
    std::vector<SoundId> waitingSounds_;  // paused while the settings are open
    // Each pad's d-pad and stick direction as the settings last saw it (one move a push).
    std::array<std::array<std::optional<PadButton>, 4>, InputMap::kPads> overlayPads_{};
    // The large captions of the frame last run: its text, and the panel made of it.
    std::optional<Caption> caption_;
    std::optional<DrawPanel> captionPanel_;
    PictureRect band_;                 // the captions' band below the picture, when they go there

    ScaledClock clock_;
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
