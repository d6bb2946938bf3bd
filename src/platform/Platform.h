// Platform.h — the one seam between the game's rules and the outside world.
//
// The rules (world, actors, game) never see a window, a texture or a sound device.
// They describe what to draw with the plain records below and talk to the outside
// only through `Platform`: take one window event, ask whether a key is held, read the
// start-up clock, clear / draw / set the view / display, and start, pause or stop a
// sound. The SFML platform (src/platform/sfml) is the desktop game; the web platform
// (src/platform/web) is the game in a browser; the scripted platform (src/platform/scripted,
// driven by src/sim) runs the very same Game headless for tests and tools.
#pragma once

#include <cstdint>
#include <string>

namespace quill {

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color& p, const Color& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    }
    friend bool operator!=(const Color& p, const Color& q) { return !(p == q); }
};

// A rectangle of the sprite sheet in whole pixels.
struct CellRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const CellRect& p, const CellRect& q) {
        return p.left == q.left && p.top == q.top && p.width == q.width && p.height == q.height;
    }
};

enum class ImageId : std::uint8_t { None, ActorSheet, TileSheet };

// What one actor or tile shows. A sprite with no image draws nothing.
struct Sprite {
    ImageId image = ImageId::None;
    CellRect cell;           // sub-rectangle of the sheet
    float x = 0, y = 0;      // level position of the top-left corner
    Color color;             // opaque white
    bool mirrored = false;   // flipped horizontally within its own 32 x 32 area
    float angle = 0;         // degrees, counter-clockwise, kept in [0, 360); turns about (x, y)

    // Shows the 32 x 32 cell (left, top) of `sheet`.
    void setCell(ImageId sheet, int left, int top) {
        image = sheet;
        cell = {left, top, 32, 32};
    }
};

// A line (or several, split at '\n') of text in the game's one font.
struct Text {
    std::string string;
    unsigned size = 9;       // character size in level units
    Color color;
    float x = 0, y = 0;
};

// A filled rectangle (the fade overlay).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Color color{0, 0, 0, 0};
};

// The camera: which part of the level fills the 640 x 384 window.
struct View {
    float centerX = 320, centerY = 192;
    float halfWidth = 320, halfHeight = 192;
};

// Window events the game can see. `None` is the empty record that matches no test.
enum class EventType : std::uint8_t {
    None,
    Closed,
    Resized,
    LostFocus,
    GainedFocus,
    KeyPressed,
    KeyReleased,
    MouseButtonPressed,
    Other,
};

struct Event {
    EventType type = EventType::None;
    int key = -1;  // for KeyPressed / KeyReleased: a key code (Keys.h)
};

enum class SoundId : std::uint8_t { Gush, Click, Spring, Ding, Music };
constexpr int kSoundCount = 5;

enum class SoundStatus : std::uint8_t { Stopped, Paused, Playing };

class Platform {
public:
    virtual ~Platform() = default;

    // --- start-up (called in this order by Game::startUp) ---------------------------
    // Starts (and resets) the start-up clock: the very first thing the game does.
    virtual void startClock() = 0;
    // Opens the 640 x 384 window with the game's title.
    virtual void createWindow(const std::string& title) = 0;
    // Loads the font at the given character size. Failure leaves it empty.
    virtual void loadFont(const std::string& path, unsigned characterSize) = 0;
    // Caps the frame rate (the display step sleeps for what remains of the frame).
    virtual void setFrameRateLimit(unsigned framesPerSecond) = 0;
    // Decodes a whole sound file into its buffer and makes its sound (no loop, pitch 1,
    // volume 100). Failure leaves the sound silent. The decoding may go on beside the
    // game's thread; the sound is complete by the time it is first used.
    virtual void loadSound(SoundId id, const std::string& path) = 0;
    // Loads one copy of the sprite sheet, smoothing off. Failure leaves it empty.
    virtual void loadImage(ImageId id, const std::string& path) = 0;

    // --- per frame -----------------------------------------------------------------
    // Moves every event that has arrived into the game's own queue (updating the held
    // keys as each arrives) and takes at most one. False when none is waiting.
    virtual bool pollEvent(Event& event) = 0;
    // Whether a key is held, as the window's own events say.
    virtual bool isKeyHeld(int key) const = 0;
    // Seconds since startClock().
    virtual float clockSeconds() const = 0;

    virtual void clear(Color color) = 0;
    virtual void setView(const View& view) = 0;
    virtual void draw(const Sprite& sprite) = 0;
    virtual void draw(const Text& text) = 0;
    virtual void draw(const Rect& rect) = 0;
    // Whether anything drawn is kept or shown: a headless run that keeps no drawing says
    // no, and the game then leaves out the room's 240 tiles, most of a frame's drawing
    // (it draws the rest, whose drawing also sets fields of the state).
    virtual bool keepsDrawing() const { return true; }
    // Shows the frame; waits for what remains of the frame time.
    virtual void display() = 0;

    // --- sounds --------------------------------------------------------------------
    // Plays from the beginning, or resumes a paused sound.
    virtual void play(SoundId id) = 0;
    virtual void pause(SoundId id) = 0;
    virtual void stop(SoundId id) = 0;
    virtual void setLoop(SoundId id, bool loop) = 0;
    virtual SoundStatus status(SoundId id) const = 0;
};

}  // namespace quill
