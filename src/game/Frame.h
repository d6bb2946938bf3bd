// Frame.h — one frame of the game as a value in and a value out.
//
// `FrameInput` is all that the rules read from outside in one frame: the window event
// taken in it (if any), the keys held, the start-up clock (which only the title and the
// intro read) and the music's status as the sound device reports it. `FrameOutput` is
// what the frame asks of the devices: the sounds it starts, pauses and stops, in order,
// and the view its picture is drawn through (the picture itself is game/Picture.h).
// The front ends (the desktop window, the page, the simulator) gather the one and play
// the other; a recording is the FrameInputs of a game written down.
#pragma once

#include <array>
#include <cstdint>

#include "game/Keys.h"
#include "world/Drawing.h"

namespace quill {

// One step a frame, at most this many frames a second: the game's speed.
constexpr unsigned kFrameRate = 120;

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
    int key = -1;  // for KeyPressed / KeyReleased: a key code (Keys.h), -1 for a key with no name
    friend bool operator==(const Event& p, const Event& q) { return p.type == q.type && p.key == q.key; }
};

// A set of keys by code (Keys.h): the keys held in a frame.
class KeySet {
public:
    bool has(int key) const { return valid(key) && (bits_[word(key)] >> bit(key) & 1u) != 0; }
    void add(int key) {
        if (valid(key)) bits_[word(key)] |= std::uint64_t{1} << bit(key);
    }
    void remove(int key) {
        if (valid(key)) bits_[word(key)] &= ~(std::uint64_t{1} << bit(key));
    }
    void clear() { bits_ = {}; }
    bool empty() const { return bits_[0] == 0 && bits_[1] == 0; }
    friend bool operator==(const KeySet& p, const KeySet& q) { return p.bits_ == q.bits_; }
    friend bool operator!=(const KeySet& p, const KeySet& q) { return !(p == q); }

private:
    static bool valid(int key) { return key >= 0 && key < key::Count; }
    static std::size_t word(int key) { return static_cast<std::size_t>(key) / 64; }
    static unsigned bit(int key) { return static_cast<unsigned>(key) % 64; }
    static_assert(key::Count <= 128, "two words hold every key");
    std::array<std::uint64_t, 2> bits_{};
};

enum class SoundId : std::uint8_t { Gush, Click, Spring, Ding, Music };
constexpr int kSoundCount = 5;

enum class SoundStatus : std::uint8_t { Stopped, Paused, Playing };

// What a frame asks of one sound: play it from the start (or resume it when paused),
// pause it, stop it, or turn its looping on.
enum class SoundAction : std::uint8_t { Play, Pause, Stop, LoopOn };

struct SoundCommand {
    SoundId sound = SoundId::Gush;
    SoundAction action = SoundAction::Play;
};

// What a device that does as it is told reports after `action`: playing after Play
// (a sound whose file failed stays stopped, which leads the rules to the same
// decisions), paused after Pause only when it was playing, stopped after Stop.
constexpr SoundStatus statusAfter(SoundStatus status, SoundAction action) {
    switch (action) {
    case SoundAction::Play: return SoundStatus::Playing;
    case SoundAction::Pause: return status == SoundStatus::Playing ? SoundStatus::Paused : status;
    case SoundAction::Stop: return SoundStatus::Stopped;
    case SoundAction::LoopOn: return status;
    }
    return status;
}

struct FrameInput {
    Event event;              // the window event taken in this frame; type None when none was
    KeySet held;              // the keys held in this frame
    float clockSeconds = 0;   // the start-up clock's reading (the title and intro read it)
    SoundStatus music = SoundStatus::Stopped;  // the music, as the device reports it now
};

struct FrameOutput {
    // A frame starts at most a handful: the music's loop and start, the cat's ding, the
    // item's sound, the goal's ding.
    static constexpr int kMaxSounds = 8;
    std::array<SoundCommand, kMaxSounds> sounds{};
    int soundCount = 0;
    View view;               // the view this frame's picture is drawn through
    bool readClock = false;  // the title or the intro read the start-up clock in this frame

    void send(SoundId sound, SoundAction action) {
        if (soundCount < kMaxSounds) sounds[static_cast<std::size_t>(soundCount++)] = {sound, action};
    }
    const SoundCommand* begin() const { return sounds.data(); }
    const SoundCommand* end() const { return sounds.data() + soundCount; }
};

}  // namespace quill
