// InputMapTest.cpp — the player's keys and gamepad controls as the game's keys: every
// extra key and every button and stick position presses the game key it stands for
// (and only that), positions inside the dead zone press nothing, two controls on one
// game key hold it until both are up, unplugging a pad releases what it held, and the
// window's own keys never reach the game. The page's on-screen touch controls are one
// more source: each holds its game key, several at once, alongside keys and pads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/InputMap.h"

namespace quill {
namespace {

// Events as text, e.g. "+Space -Left", for readable failures.
std::string show(const std::vector<Event>& events) {
    std::string s;
    for (const Event& e : events) {
        if (!s.empty()) s += ' ';
        s += (e.type == EventType::KeyPressed ? "+" : e.type == EventType::KeyReleased ? "-" : "?") +
             keyName(e.key);
    }
    return s;
}

TEST(InputMap, EveryKeyboardKeyPressesItsGameKey) {
    struct Case {
        int code;
        const char* game;
    } cases[] = {
        {key::Left, "Left"}, {key::A, "Left"}, {key::Right, "Right"}, {key::D, "Right"},
        {key::Space, "Space"}, {key::Up, "Space"}, {key::W, "Space"}, {key::Z, "Space"},
        {key::X, "X"}, {key::C, "C"}, {key::Enter, "Enter"}, {*keyFromName("Q"), "Q"},
        {*keyFromName("F2"), "F2"},
    };
    for (const Case& c : cases) {
        InputMap map;
        std::vector<Event> out;
        EXPECT_EQ(map.keyPressed(c.code, false, out), WindowAction::None) << keyName(c.code);
        map.keyReleased(c.code, out);
        EXPECT_EQ(show(out), std::string("+") + c.game + " -" + c.game) << keyName(c.code);
    }
}

TEST(InputMap, WindowKeysNeverReachTheGame) {
    struct Case {
        int code;
        bool alt;
        WindowAction action;
    } cases[] = {
        {key::F11, false, WindowAction::ToggleFullscreen},
        {key::F11, true, WindowAction::ToggleFullscreen},
        {key::Enter, true, WindowAction::ToggleFullscreen},
        {key::M, false, WindowAction::ToggleMute},
        {key::Escape, false, WindowAction::Quit},
        {key::F1, false, WindowAction::Settings},
        {key::LAlt, true, WindowAction::None},
        {key::RAlt, true, WindowAction::None},
    };
    for (const Case& c : cases) {
        InputMap map;
        std::vector<Event> out;
        EXPECT_EQ(map.keyPressed(c.code, c.alt, out), c.action) << keyName(c.code);
        map.keyReleased(c.code, out);
        EXPECT_EQ(show(out), "") << keyName(c.code) << (c.alt ? " with Alt" : "");
    }
}

TEST(InputMap, AGameKeyHeldByTwoControlsIsHeldUntilBothAreUp) {
    InputMap map;
    std::vector<Event> out;
    map.keyPressed(key::Space, false, out);
    map.keyPressed(key::W, false, out);
    map.padButton(0, 0, true, out);
    EXPECT_EQ(show(out), "+Space");
    map.keyReleased(key::Space, out);
    map.keyReleased(key::W, out);
    EXPECT_EQ(show(out), "+Space");
    map.padButton(0, 0, false, out);
    EXPECT_EQ(show(out), "+Space -Space");
    // A release of a key that was never pressed (it went down before the focus came) is
    // nothing to the game.
    map.keyReleased(key::D, out);
    EXPECT_EQ(show(out), "+Space -Space");
}

TEST(InputMap, GamepadButtonsPressTheirGameKeysInEveryLayout) {
    // Linux numbers a pad's buttons by its maker; the browser by its standard layout.
    const PadLayout xbox = InputMap::linuxLayout(0x045e), sony = InputMap::linuxLayout(InputMap::kSonyVendor);
    EXPECT_EQ(InputMap::linuxLayout(0), xbox) << "a pad that gives no maker is Xbox-style";
    EXPECT_NE(xbox, sony);
    struct Case {
        PadLayout layout;
        unsigned button;
        const char* game;  // "" for a button that does nothing
    } cases[] = {
        {xbox, 0, "Space"}, {xbox, 1, "X"}, {xbox, 2, "X"}, {xbox, 3, ""},
        {xbox, 4, ""},      {xbox, 6, ""},  {xbox, 7, "Enter"}, {xbox, 9, ""},
        {xbox, 14, ""},     {xbox, 15, ""},  // the d-pad is an axis on Linux
        {sony, 0, "Space"}, {sony, 1, "X"}, {sony, 2, ""}, {sony, 3, "X"},
        {sony, 7, ""},      {sony, 9, "Enter"},
        // The browser's standard layout: Start is 9, and the d-pad's left and right are
        // buttons 14 and 15.
        {PadLayout::Standard, 0, "Space"}, {PadLayout::Standard, 1, "X"}, {PadLayout::Standard, 2, "X"},
        {PadLayout::Standard, 3, ""},      {PadLayout::Standard, 7, ""},  {PadLayout::Standard, 8, ""},
        {PadLayout::Standard, 9, "Enter"}, {PadLayout::Standard, 12, ""}, {PadLayout::Standard, 13, ""},
        {PadLayout::Standard, 14, "Left"}, {PadLayout::Standard, 15, "Right"},
    };
    for (const Case& c : cases) {
        InputMap map;
        map.padConnected(2, c.layout);
        std::vector<Event> out;
        map.padButton(2, c.button, true, out);
        map.padButton(2, c.button, false, out);
        const std::string game = c.game;
        EXPECT_EQ(show(out), game.empty() ? "" : "+" + game + " -" + game)
            << "layout " << static_cast<int>(c.layout) << " button " << c.button;
    }
}

TEST(InputMap, StickAndDpadWalkOutsideTheDeadZone) {
    struct Case {
        PadAxis axis;
        float position;
        const char* game;
    } cases[] = {
        {PadAxis::X, -100, "Left"},   {PadAxis::X, -30, "Left"},  {PadAxis::X, -29.9f, ""},
        {PadAxis::X, 0, ""},          {PadAxis::X, 12, ""},       {PadAxis::X, 29.9f, ""},
        {PadAxis::X, 30, "Right"},    {PadAxis::X, 100, "Right"}, {PadAxis::PovX, -100, "Left"},
        {PadAxis::PovX, 100, "Right"}, {PadAxis::PovX, 0, ""},
        // Only the horizontal axes walk.
        {PadAxis::Y, -100, ""}, {PadAxis::Y, 100, ""}, {PadAxis::PovY, 100, ""},
        {PadAxis::U, -100, ""}, {PadAxis::Z, 100, ""},
    };
    for (const Case& c : cases) {
        InputMap map;
        std::vector<Event> out;
        map.padAxis(0, c.axis, c.position, out);
        const std::string game = c.game;
        EXPECT_EQ(show(out), game.empty() ? "" : "+" + game)
            << "axis " << static_cast<int>(c.axis) << " at " << c.position;
        map.padAxis(0, c.axis, 0, out);
        EXPECT_EQ(show(out), game.empty() ? "" : "+" + game + " -" + game);
    }
}

TEST(InputMap, AStickSweptAcrossReleasesOneSideBeforePressingTheOther) {
    InputMap map;
    std::vector<Event> out;
    for (float p : {-10.0f, -50.0f, -80.0f, -40.0f, 60.0f, 100.0f, 20.0f})
        map.padAxis(1, PadAxis::X, p, out);
    EXPECT_EQ(show(out), "+Left -Left +Right -Right");
}

TEST(InputMap, UnpluggingAPadReleasesEverythingItHeldAndNothingElse) {
    InputMap map;
    std::vector<Event> out;
    map.padButton(0, 0, true, out);          // Space
    map.padButton(0, 2, true, out);          // X
    map.padAxis(0, PadAxis::PovX, -100, out);  // Left
    map.padAxis(1, PadAxis::X, 100, out);      // the other pad: Right
    map.keyPressed(key::X, false, out);      // the keyboard holds X too
    out.clear();
    map.padDisconnected(0, out);
    EXPECT_EQ(show(out), "-Space -Left");
    // Its buttons coming up later (the library may still send them) change nothing.
    map.padButton(0, 0, false, out);
    map.padButton(0, 2, false, out);
    EXPECT_EQ(show(out), "-Space -Left");
    out.clear();
    map.padDisconnected(1, out);
    map.keyReleased(key::X, out);
    EXPECT_EQ(show(out), "-Right -X");
}

TEST(InputMap, EveryTouchControlPressesItsGameKey) {
    struct Case {
        TouchControl control;
        const char* game;
    } cases[] = {
        {TouchControl::Left, "Left"},  {TouchControl::Right, "Right"}, {TouchControl::Jump, "Space"},
        {TouchControl::Action, "X"},   {TouchControl::Start, "Enter"},
    };
    for (const Case& c : cases) {
        InputMap map;
        std::vector<Event> out;
        map.touch(c.control, true, out);
        map.touch(c.control, true, out);  // a second finger on the same control
        map.touch(c.control, false, out);
        EXPECT_EQ(show(out), std::string("+") + c.game + " -" + c.game) << c.game;
    }
    InputMap map;
    std::vector<Event> out;
    map.touch(static_cast<TouchControl>(kTouchControls), true, out);  // no such control
    EXPECT_EQ(show(out), "");
}

TEST(InputMap, TouchControlsHoldTogetherAndBesideKeysAndPads) {
    InputMap map;
    std::vector<Event> out;
    // Walk and jump with two fingers at once; the keyboard's Space held too.
    map.touch(TouchControl::Right, true, out);
    map.touch(TouchControl::Jump, true, out);
    map.keyPressed(key::Space, false, out);
    EXPECT_EQ(show(out), "+Right +Space");
    map.touch(TouchControl::Jump, false, out);  // Space stays held by the keyboard
    EXPECT_EQ(show(out), "+Right +Space");
    // Unplugging pad 0 lets go of that pad's buttons only, never of the touch controls.
    map.padButton(0, 1, true, out);
    map.padDisconnected(0, out);
    EXPECT_EQ(show(out), "+Right +Space +X -X");
    map.keyReleased(key::Space, out);
    map.touch(TouchControl::Right, false, out);
    EXPECT_EQ(show(out), "+Right +Space +X -X -Space -Right");
    // A control let go that was never held (the focus took it) is nothing to the game.
    map.touch(TouchControl::Left, false, out);
    EXPECT_EQ(show(out), "+Right +Space +X -X -Space -Right");
}

TEST(InputMap, AfterTheFocusGoesNothingStaysHeld) {
    InputMap map;
    std::vector<Event> out;
    map.keyPressed(key::A, false, out);
    map.padButton(0, 0, true, out);
    map.touch(TouchControl::Action, true, out);
    map.forgetHeld();  // the queue released every key
    out.clear();
    map.keyReleased(key::A, out);
    map.padButton(0, 0, false, out);
    map.touch(TouchControl::Action, false, out);
    EXPECT_EQ(show(out), "");
    map.keyPressed(key::Left, false, out);
    EXPECT_EQ(show(out), "+Left");
}

// Remapped controls still reach the rules as the game keys of today: whatever key walks
// left is Left, whatever jumps is Space. A key the rules read that no longer does its
// action reaches them without a name (it still skips the title), so that it cannot walk,
// jump or use; any other key left over is itself, as before.
TEST(InputMap, RemappedKeysReachTheGameAsTheGameKeysOfToday) {
    struct Case {
        Preset preset;
        const char* key;
        const char* game;  // "" for a window key
        WindowAction action;
    } cases[] = {
        {Preset::LeftHanded, "A", "Left", WindowAction::None},
        {Preset::LeftHanded, "Left", "Unknown", WindowAction::None},
        {Preset::LeftHanded, "Slash", "Space", WindowAction::None},
        {Preset::LeftHanded, "Up", "Up", WindowAction::None},  // a key the rules do not read
        {Preset::LeftHanded, "Z", "Z", WindowAction::None},
        {Preset::LeftHanded, "Period", "X", WindowAction::None},
        {Preset::LeftHanded, "X", "Unknown", WindowAction::None},
        {Preset::LeftHanded, "C", "Unknown", WindowAction::None},
        {Preset::OneHandedRight, "Down", "X", WindowAction::None},
        {Preset::OneHandedRight, "Numpad8", "Space", WindowAction::None},
        {Preset::OneHandedRight, "Numpad0", "Enter", WindowAction::None},
        {Preset::OneHandedRight, "Space", "Unknown", WindowAction::None},
        {Preset::OneHandedRight, "Delete", "", WindowAction::ToggleMute},
        {Preset::OneHandedRight, "Backspace", "", WindowAction::Quit},
        {Preset::OneHandedRight, "F1", "", WindowAction::Settings},
    };
    for (const Case& c : cases) {
        InputMap map(Controls::preset(c.preset));
        std::vector<Event> out;
        const int code = *keyFromName(c.key);
        EXPECT_EQ(map.keyPressed(code, false, out), c.action) << c.key;
        map.keyReleased(code, out);
        const std::string game = c.game;
        EXPECT_EQ(show(out), game.empty() ? "" : "+" + game + " -" + game)
            << presetName(c.preset) << ": " << c.key;
    }
    // A key of one's own for jumping, and a pad button: the rules see Space.
    Controls mine;
    EXPECT_EQ(mine.bindKey(Action::Jump, 0, KeyChord{*keyFromName("J"), false}), "");
    EXPECT_EQ(mine.bindButton(Action::Jump, 0, PadButton::North), "");
    InputMap map(mine);
    std::vector<Event> out;
    map.keyPressed(*keyFromName("J"), false, out);
    map.padButton(0, 3, true, out);  // Xbox-style: Y, the top button
    map.padButton(0, 0, true, out);  // A: no longer jumps, and no other action has it
    map.keyPressed(key::Space, false, out);
    EXPECT_EQ(show(out), "+Space +Unknown");
}

TEST(InputMap, NewControlsLetGoOfWhatTheOldOnesHeld) {
    InputMap map;
    std::vector<Event> out;
    map.keyPressed(key::Left, false, out);
    map.padButton(0, 0, true, out);
    map.setControls(Controls::preset(Preset::LeftHanded), out);
    EXPECT_EQ(show(out), "+Left +Space -Left -Space");
    out.clear();
    map.keyReleased(key::Left, out);  // the key held across the change: nothing more
    map.padButton(0, 0, false, out);
    EXPECT_EQ(show(out), "");
    map.keyPressed(key::Left, false, out);
    EXPECT_EQ(show(out), "+Unknown");
}

// "Walk without holding": a tap of a walk key starts walking that way; a tap of it, or of
// the other, stops. With any control that walks: a key, the stick, the d-pad, a finger.
TEST(InputMap, WalkingWithoutHoldingStartsAndStopsWithATap) {
    InputMap map(Controls(), HoldFree{true, false});
    GameState play;
    play.screen = Screen::Play;
    std::vector<Event> out;
    map.frameDone(play, out);  // play is on
    const auto tap = [&](int code) {
        map.keyPressed(code, false, out);
        map.keyReleased(code, out);
    };
    tap(key::Left);
    EXPECT_EQ(show(out), "+Left");
    map.frameDone(play, out);
    EXPECT_EQ(show(out), "+Left") << "walking goes on from frame to frame";
    tap(key::A);  // the same way with its other key: stops
    tap(key::Right);
    EXPECT_EQ(show(out), "+Left -Left +Right");
    tap(key::Left);  // the other way: stops, and does not turn
    EXPECT_EQ(show(out), "+Left -Left +Right -Right");
    out.clear();
    map.padAxis(0, PadAxis::X, 100, out);
    map.padAxis(0, PadAxis::X, 0, out);
    map.touch(TouchControl::Right, true, out);
    map.touch(TouchControl::Right, false, out);
    EXPECT_EQ(show(out), "+Right -Right");
    // Jumping is held as ever.
    out.clear();
    map.keyPressed(key::Space, false, out);
    map.keyReleased(key::Space, out);
    EXPECT_EQ(show(out), "+Space -Space");
    // A tap on the title skips it and does not set Vodiv walking when play begins.
    InputMap title(Controls(), HoldFree{true, false});
    out.clear();
    title.keyPressed(key::Right, false, out);
    title.keyReleased(key::Right, out);
    title.frameDone(play, out);  // the frame the tap was taken in began play
    EXPECT_EQ(show(out), "+Right -Right");
}

// "Use without holding": a tap holds the use key until the item is used, Vodiv walks away
// from it or the room changes; a second tap lets go.
TEST(InputMap, UsingWithoutHoldingHoldsUntilTheItemIsUsedOrVodivWalksAway) {
    GameState play;
    play.screen = Screen::Play;
    play.actionItem.x = 300;
    play.player.x = 200;
    struct Case {
        const char* what;
        std::function<void(GameState&)> change;  // to the state after the frame
        bool letGo;
    } cases[] = {
        {"standing still", [](GameState&) {}, false},
        {"walking nearer", [](GameState& g) { g.player.x = 220; }, false},
        {"jumping", [](GameState& g) { g.player.y -= 20; }, false},
        {"the item used", [](GameState& g) { g.goalMarker.itemUsed = true; }, true},
        {"walking away", [](GameState& g) { g.player.x = 190; }, true},
        {"the next room", [](GameState& g) { g.levelNumber = 2; }, true},
        {"the ending", [](GameState& g) { g.gameFinished = true; }, true},
    };
    for (const Case& c : cases) {
        InputMap map(Controls(), HoldFree{false, true});
        std::vector<Event> out;
        map.frameDone(play, out);
        map.keyPressed(key::C, false, out);
        map.keyReleased(key::C, out);
        map.frameDone(play, out);
        EXPECT_EQ(show(out), "+C") << c.what;
        GameState after = play;
        c.change(after);
        map.frameDone(after, out);
        EXPECT_EQ(show(out), c.letGo ? "+C -C" : "+C") << c.what;
    }
    InputMap map(Controls(), HoldFree{false, true});
    std::vector<Event> out;
    map.frameDone(play, out);
    map.keyPressed(key::X, false, out);
    map.keyReleased(key::X, out);
    map.padButton(0, 2, true, out);  // a second tap, with the pad's use button
    EXPECT_EQ(show(out), "+X -X");
}

}  // namespace
}  // namespace quill
