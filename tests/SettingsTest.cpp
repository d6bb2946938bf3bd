// SettingsTest.cpp — the player's settings and their text: every setting written reads back
// as it was, a hand-written file means what it says (an action named takes its keys from
// an action that had them by default), each mistake is refused with its line named, and
// the controls' presets and bindings never leave a key with two actions.
#include <gtest/gtest.h>

#include <string>

#include "game/Keys.h"
#include "toolkit/Settings.h"

namespace quill {
namespace {

KeyChord keyOf(const char* name) { return *keyChordFromName(name); }

TEST(Settings, EverySettingWrittenReadsBackAsItWas) {
    Settings s;
    s.controls = Controls::preset(Preset::OneHandedRight);
    s.controls.bindKey(Action::Mute, 2, keyOf("Alt+M"));
    s.controls.bindButton(Action::Quit, 0, PadButton::North);
    s.controls.clearKey(Action::Fullscreen, 0);
    s.speed = 60;
    s.holdFree = HoldFree{true, true};
    s.captions = CaptionPlace::Below;
    s.musicVolume = 0;
    s.effectsVolume = 35;
    for (const Settings& settings : {Settings{}, s}) {
        const std::string text = formatSettings(settings);
        SettingsProblem problem;
        const std::optional<Settings> back = parseSettings(text, problem);
        ASSERT_TRUE(back) << problem.line << ": " << problem.text << "\n" << text;
        EXPECT_TRUE(*back == settings) << text;
    }
    EXPECT_NE(formatSettings(s).find("mute = M Delete Alt+M\n"), std::string::npos) << formatSettings(s);
    EXPECT_NE(formatSettings(s).find("fullscreen = Alt+Enter\n"), std::string::npos);
    EXPECT_NE(formatSettings(s).find("quit = Escape Backspace PadNorth\n"), std::string::npos);
    EXPECT_NE(formatSettings(Settings{}).find("jump = Space Up W Z PadSouth\n"), std::string::npos);
}

TEST(Settings, AFileByHandMeansWhatItSays) {
    SettingsProblem problem;
    // Comments, blank lines, spaces around '=', the manual's "Esc"; a key named for an
    // action is taken from the action that had it by default (A walked left).
    const std::optional<Settings> s = parseSettings(
        "# mine\n\n  jump =  A   PadNorth # A and the top button\r\nquit=Esc\n"
        "speed = 80\nlarge-captions = over\nwalk-without-holding = on\n",
        problem);
    ASSERT_TRUE(s) << problem.line << ": " << problem.text;
    EXPECT_EQ(s->controls.actionOfKey(key::A, false), Action::Jump);
    EXPECT_EQ(s->controls.actionOfKey(key::Space, false), std::nullopt);
    EXPECT_EQ(s->controls.actionOfKey(key::Left, false), Action::WalkLeft);
    EXPECT_EQ(s->controls.of(Action::WalkLeft).keys, std::vector<KeyChord>{keyOf("Left")});
    EXPECT_EQ(s->controls.actionOfButton(PadButton::North), Action::Jump);
    EXPECT_EQ(s->controls.actionOfButton(PadButton::South), std::nullopt);
    EXPECT_EQ(s->controls.actionOfKey(key::Escape, false), Action::Quit);
    EXPECT_EQ(s->speed, 80);
    EXPECT_EQ(s->captions, CaptionPlace::Over);
    EXPECT_TRUE(s->holdFree.walk);
    EXPECT_FALSE(s->holdFree.use);
    EXPECT_EQ(s->musicVolume, 100);
    // A preset, then changes to it.
    const std::optional<Settings> p = parseSettings("preset = left-handed\nuse = Comma E\n", problem);
    ASSERT_TRUE(p) << problem.text;
    EXPECT_EQ(p->controls.actionOfKey(*keyFromName("E"), false), Action::Use);
    EXPECT_EQ(p->controls.actionOfKey(*keyFromName("Period"), false), std::nullopt);
    EXPECT_EQ(p->controls.actionOfKey(*keyFromName("Slash"), false), Action::Jump);
    // Nothing at all: the defaults; an action may be left with no key when the game can
    // be played without it.
    const std::optional<Settings> none = parseSettings("quit =\n", problem);
    ASSERT_TRUE(none) << problem.text;
    EXPECT_TRUE(none->controls.of(Action::Quit).keys.empty());
    EXPECT_EQ(parseSettings("", problem)->controls, Controls());
}

TEST(Settings, EachMistakeIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"jump = Space\njump = W\n", 2, "jump is set twice (first on line 1)"},
        {"jump = Space\nuse = Space\n", 2, "'Space' is already jump's (line 1)"},
        {"jump = Space Space\n", 1, "'Space' is named twice"},
        {"jump = Spcae\n", 1, "'Spcae' is no key or button the game knows"},
        {"jump = F1\n", 1, "'F1': F1 opens the settings"},
        {"jump = PadBack\n", 1, "the pad's Back button opens the settings"},
        {"jump = LAlt\n", 1, "an Alt key goes only with another key"},
        {"jump = A B E F G\n", 1, "jump takes at most four keys"},
        {"jump = PadNorth PadEast PadL\n", 1, "jump takes at most two gamepad buttons"},
        {"\n\njump =\n", 3, "jump needs a key or a button"},
        {"walk-right = Left A PadLeft\n", 1, "taking 'PadLeft' leaves walk-left with no key and no button"},
        {"jump = W\npreset = current\n", 2, "the preset comes before the actions"},
        {"preset = lefty\n", 1, "'lefty' is no preset"},
        {"jupm = Space\n", 1, "'jupm' is no setting (the settings are walk-left"},
        {"jump Space\n", 1, "a setting is 'NAME = VALUE'"},
        {"speed = 75\n", 1, "the speed is 50, 60, 70, 80, 90 or 100, not '75'"},
        {"speed = 40\n", 1, "not '40'"},
        {"speed = 1e2\n", 1, "not '1e2'"},
        {"music-volume = 101\n", 1, "music-volume is a whole number from 0 to 100"},
        {"effects-volume = -5\n", 1, "from 0 to 100, not '-5'"},
        {"walk-without-holding = yes\n", 1, "walk-without-holding is on or off"},
        {"large-captions = big\n", 1, "large-captions is off, over or below"},
        {"\x01\x02\xff\n", 1, "a setting is 'NAME = VALUE'"},
    };
    for (const Case& c : cases) {
        SettingsProblem problem;
        EXPECT_FALSE(parseSettings(c.text, problem)) << c.text;
        EXPECT_EQ(problem.line, c.line) << c.text;
        EXPECT_NE(problem.text.find(c.says), std::string::npos) << c.text << " said: " << problem.text;
    }
}

TEST(Controls, PresetsAreWholeAndBindingTakesAKeyFromItsOtherAction) {
    for (std::size_t p = 0; p < kPresets; ++p) {
        const Controls c = Controls::preset(static_cast<Preset>(p));
        EXPECT_EQ(controlProblems(c), std::vector<std::string>{}) << presetName(static_cast<Preset>(p));
        EXPECT_EQ(c.matchingPreset(), static_cast<Preset>(p));
        EXPECT_EQ(presetFromName(presetName(static_cast<Preset>(p))), static_cast<Preset>(p));
    }
    Controls c;
    EXPECT_EQ(c.bindKey(Action::Jump, 0, keyOf("X")), "X moved from Use to Jump");
    EXPECT_EQ(c.actionOfKey(key::X, false), Action::Jump);
    EXPECT_EQ(c.of(Action::Use).keys, std::vector<KeyChord>{keyOf("C")});
    EXPECT_EQ(c.of(Action::Jump).keys.front(), keyOf("X"));
    EXPECT_EQ(c.matchingPreset(), std::nullopt);
    // Alt+Enter is not Enter: each has its own action.
    EXPECT_EQ(c.actionOfKey(key::Enter, true), Action::Fullscreen);
    EXPECT_EQ(c.actionOfKey(key::Enter, false), Action::Start);
    EXPECT_EQ(c.actionOfKey(key::X, true), Action::Jump) << "Alt held with a key that has no chord";
    // What cannot be bound changes nothing.
    const Controls before = c;
    EXPECT_EQ(c.bindKey(Action::Use, 0, keyOf("F1")), "F1 opens the settings");
    EXPECT_EQ(c.bindButton(Action::Use, 0, PadButton::Back), "the pad's Back button opens the settings");
    EXPECT_EQ(c.bindKey(Action::Use, 0, KeyChord{-1, false}), "a key the game has no name for cannot be used");
    EXPECT_TRUE(c == before);
    // A fifth key takes the last place; a game action left with nothing is named.
    c.bindKey(Action::Jump, 9, keyOf("J"));
    EXPECT_EQ(c.of(Action::Jump).keys.size(), Controls::kMaxKeys);
    EXPECT_EQ(c.of(Action::Jump).keys.back(), keyOf("J"));
    c.clearKey(Action::Use, 0);
    c.clearButton(Action::Use, 0);
    c.clearButton(Action::Use, 0);
    EXPECT_EQ(controlProblems(c), std::vector<std::string>{"Use has no key and no button"});
}

}  // namespace
}  // namespace quill
