// Settings.h — every setting a player keeps, in one value, and its text: the controls,
// the game's speed, the options that save holding keys, large captions and the two
// volumes. The desktop keeps the text in its settings file (controls.conf, see
// platform/sfml/SettingsFile.h); the page keeps the same text in the browser's storage.
// None of it reaches the rules (see Controls.h, GameSpeed.h).
//
// The text, one setting a line, '#' starting a comment:
//
//   preset = left-handed          (optional, first: start from a preset, not the current one)
//   walk-left = Left A PadLeft    (an action: up to four keys and two gamepad buttons,
//   jump = Space Up W Z PadSouth   named as Controls.h names them; "quit =" for none)
//   speed = 70                    (50, 60, 70, 80, 90 or 100)
//   walk-without-holding = on     (on or off)
//   use-without-holding = off
//   large-captions = below        (off, over or below)
//   music-volume = 80             (0 to 100)
//   effects-volume = 100
//
// A setting left out keeps its default. A key or button given to two actions, a game
// action left with nothing, an unknown word: the text is refused, its line named.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/Controls.h"
#include "toolkit/GameSpeed.h"
#include "toolkit/InputMap.h"

namespace quill {

// Where the large captions show: not at all, over the bottom of the picture, or on a band
// of their own below it.
enum class CaptionPlace : std::uint8_t { Off, Over, Below };
std::string_view captionPlaceName(CaptionPlace place);  // "off", "over", "below"

struct Settings {
    static constexpr int kMaxVolume = 100;

    Controls controls;
    int speed = kFullSpeed;
    HoldFree holdFree;
    CaptionPlace captions = CaptionPlace::Off;
    int musicVolume = kMaxVolume;
    int effectsVolume = kMaxVolume;

    friend bool operator==(const Settings& p, const Settings& q) {
        return p.controls == q.controls && p.speed == q.speed && p.holdFree.walk == q.holdFree.walk &&
               p.holdFree.use == q.holdFree.use && p.captions == q.captions && p.musicVolume == q.musicVolume &&
               p.effectsVolume == q.effectsVolume;
    }
    friend bool operator!=(const Settings& p, const Settings& q) { return !(p == q); }
};

// What is wrong with a settings text: the line (from 1) and the problem.
struct SettingsProblem {
    int line = 0;
    std::string text;
};

// The settings a text holds; nothing, with `problem` set, when it cannot be read whole.
std::optional<Settings> parseSettings(std::string_view text, SettingsProblem& problem);
// The text of `settings`, every setting written out, that parseSettings reads back as it.
std::string formatSettings(const Settings& settings);

}  // namespace quill
