// DesktopSettingsTest.cpp — the desktop's settings: the file is found where the player
// keeps it, a file that cannot be used gives the defaults with one line naming it and is
// left as it was (never waiting on a FIFO), saving writes a file that reads back and
// keeps a broken one aside; the F1 overlay moves, remaps and refuses as it says; and a
// run played below full speed is never kept as the best.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "game/Keys.h"
#include "platform/scripted/Simulation.h"
#include "platform/sfml/SettingsFile.h"
#include "platform/sfml/SettingsOverlay.h"
#include "record/Racing.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
const std::string kRoot = QUILL_SOURCE_DIR;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Sets an environment variable for the test's length (unset when `value` is null).
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~Env() {
        if (before_) setenv(name_, before_->c_str(), 1);
        else unsetenv(name_);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

TEST(SettingsFile, IsKeptWhereThePlayerKeepsTheirSettings) {
    {
        const Env xdg("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(defaultSettingsPath(), "/somewhere/config/quillibrant/controls.conf");
    }
    const Env xdg("XDG_CONFIG_HOME", "relative/is/ignored");
    {
        const Env home("HOME", "/home/player");
        EXPECT_EQ(defaultSettingsPath(), "/home/player/.config/quillibrant/controls.conf");
    }
    const Env home("HOME", nullptr);
    EXPECT_EQ(defaultSettingsPath(), "");
    std::string said, error;
    SettingsFile none = readSettingsFile("", said);
    EXPECT_FALSE(saveSettingsFile(none, Settings{}, said, error));
    EXPECT_NE(error.find("neither XDG_CONFIG_HOME nor HOME"), std::string::npos) << error;
}

TEST(SettingsFile, AFileThatCannotBeUsedGivesTheDefaultsWithOneLineAndIsLeftAsItWas) {
    TempDir dir;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* says;
    } cases[] = {
        {"a mistake", [](const fs::path& p) { std::ofstream(p) << "speed = 70\njump = Spcae\n"; },
         ":2: 'Spcae' is no key or button the game knows"},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, ": is a folder, not a settings file"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, ": is not a plain file"},
        {"too large", [](const fs::path& p) { std::ofstream(p) << std::string(100000, '#'); },
         ": is too large for a settings file"},
        {"binary", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string("\0\x01\xfe", 3); },
         ":1: a setting is 'NAME = VALUE'"},
    };
    for (const Case& c : cases) {
        const fs::path path = dir.path() / (std::string(c.name) + ".conf");
        c.make(path);
        const std::string before = fs::is_regular_file(path) ? contents(path) : "";
        std::string said;
        // Read on a thread of its own: a reader that waits on the FIFO fails here instead
        // of hanging the tests.
        auto reading = std::async(std::launch::async, [&] { return readSettingsFile(path.string(), said); });
        ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.name << ": it waited";
        const SettingsFile file = reading.get();
        EXPECT_TRUE(file.broken) << c.name;
        EXPECT_TRUE(file.settings == Settings{}) << c.name;
        EXPECT_EQ(said.rfind(path.string() + c.says, 0), 0u) << c.name << " said: " << said;
        EXPECT_NE(said.find("the default settings are used (the file is left as it is)"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), std::string::npos) << "one line";
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(contents(path), before) << c.name;
        }
    }
    // No file at all: the defaults, and nothing to say.
    std::string said;
    const SettingsFile missing = readSettingsFile((dir.path() / "none.conf").string(), said);
    EXPECT_FALSE(missing.broken);
    EXPECT_FALSE(missing.present);
    EXPECT_EQ(said, "");
}

TEST(SettingsFile, SavedSettingsReadBackAndABrokenFileIsKeptAside) {
    TempDir dir;
    const fs::path path = dir.path() / "deep" / "folder" / "controls.conf";
    std::string said, error;
    SettingsFile file = readSettingsFile(path.string(), said);
    Settings mine;
    mine.speed = 50;
    mine.controls = Controls::preset(Preset::LeftHanded);
    ASSERT_TRUE(saveSettingsFile(file, mine, said, error)) << error;
    EXPECT_EQ(said, "");
    EXPECT_TRUE(readSettingsFile(path.string(), said).settings == mine);
    EXPECT_FALSE(fs::exists(path.string() + ".new"));

    // Broken twice: each broken file is kept beside, none lost.
    for (const char* kept : {".broken", ".broken.1"}) {
        std::ofstream(path) << "speed = fast\n";
        file = readSettingsFile(path.string(), said);
        ASSERT_TRUE(file.broken);
        said.clear();
        ASSERT_TRUE(saveSettingsFile(file, mine, said, error)) << error;
        EXPECT_EQ(contents(path.string() + kept), "speed = fast\n");
        EXPECT_NE(said.find("is kept as " + path.string() + kept), std::string::npos) << said;
        EXPECT_TRUE(readSettingsFile(path.string(), said).settings == mine);
    }
}

SettingsOverlay opened(const Settings& s = {}, bool speedFixed = false) {
    SettingsOverlay o;
    o.open(s, speedFixed);
    return o;
}

void down(SettingsOverlay& o, int rows) {
    for (int i = 0; i < rows; ++i) o.move(SettingsOverlay::Move::Down);
}

TEST(SettingsOverlay, RemapsAnActionWithAKeyOrAButton) {
    using Move = SettingsOverlay::Move;
    SettingsOverlay o = opened();
    EXPECT_EQ(o.rowNames().front(), "Controls");
    EXPECT_EQ(o.rowValues().front(), "< As before >");
    down(o, 3);  // Jump
    EXPECT_EQ(o.rowNames()[o.row()], "Jump");
    EXPECT_EQ(o.rowValues()[o.row()], "[Space] Up W Z PadSouth +");
    o.move(Move::Right);
    EXPECT_FALSE(o.move(Move::Choose));
    EXPECT_TRUE(o.waiting());
    EXPECT_TRUE(o.chosen(KeyChord{key::X, false}));  // X was Use's
    EXPECT_FALSE(o.waiting());
    EXPECT_EQ(o.settings().controls.of(Action::Jump).keys[1], (KeyChord{key::X, false}));
    EXPECT_EQ(o.settings().controls.actionOfKey(key::Up, false), std::nullopt);
    EXPECT_EQ(o.rowValues()[o.row()], "Space [X] W Z PadSouth +");
    EXPECT_NE(o.panels().front().lines.back().text.find("X moved from Use to Jump"), std::string::npos);
    EXPECT_EQ(o.rowValues().front(), "< your own >");
    // A button on the free pad place; Esc while waiting leaves the action as it was.
    for (int i = 0; i < 4; ++i) o.move(Move::Right);
    EXPECT_EQ(o.rowValues()[o.row()], "Space X W Z PadSouth [+]");
    o.move(Move::Choose);
    EXPECT_TRUE(o.chosen(PadButton::North));
    EXPECT_EQ(o.settings().controls.of(Action::Jump).buttons, (std::vector<PadButton>{PadButton::South, PadButton::North}));
    o.move(Move::Choose);
    o.move(Move::Close);
    EXPECT_TRUE(o.isOpen()) << "Esc while waiting only leaves the action";
    EXPECT_FALSE(o.waiting());
    // A key that cannot be bound is refused and said.
    o.move(Move::Choose);
    EXPECT_FALSE(o.chosen(KeyChord{key::F1, false}));
    EXPECT_NE(o.panels().front().lines.back().text.find("F1 opens the settings"), std::string::npos);
    // Taken off, one by one: the action left with nothing cannot be closed on.
    SettingsOverlay u = opened();
    down(u, 4);  // Use
    ASSERT_EQ(u.rowNames()[u.row()], "Use");
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(u.move(Move::Clear));
    EXPECT_EQ(u.rowValues()[u.row()], "[+] PadWest PadEast");
    u.move(Move::Right);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(u.move(Move::Clear));
    EXPECT_FALSE(u.move(Move::Clear)) << "nothing left to take off";
    EXPECT_EQ(u.rowValues()[u.row()], "+ [+]");
    u.move(Move::Down);
    EXPECT_EQ(u.rowValues()[u.row() - 1], "(none)");
    u.move(Move::Up);
    u.move(Move::Close);
    EXPECT_TRUE(u.isOpen());
    EXPECT_NE(u.panels().front().lines.back().text.find("Use has no key and no button (give it one, or Reset)"),
              std::string::npos);
    down(u, 11);  // to Reset
    ASSERT_EQ(u.rowNames()[u.row()], "Reset");
    EXPECT_TRUE(u.move(Move::Choose));
    EXPECT_TRUE(u.settings() == Settings{});
    u.move(Move::Close);
    EXPECT_FALSE(u.isOpen());
}

TEST(SettingsOverlay, ChangesEverySettingAndKeepsTheSpeedOfARecording) {
    using Move = SettingsOverlay::Move;
    struct Case {
        int row;
        int rights;
        std::function<bool(const Settings&)> holds;
        const char* value;
    } cases[] = {
        {0, 1, [](const Settings& s) { return s.controls == Controls::preset(Preset::LeftHanded); }, "< Left-handed >"},
        {0, 3, [](const Settings& s) { return s.controls == Controls(); }, "< As before >"},
        {9, -3, [](const Settings& s) { return s.speed == 70; }, "< 70 % (assisted) >"},
        {9, -9, [](const Settings& s) { return s.speed == 50; }, "< 50 % (assisted) >"},
        {9, 2, [](const Settings& s) { return s.speed == 100; }, "< 100 % >"},
        {10, 1, [](const Settings& s) { return s.holdFree.walk; }, "< on >"},
        {11, 1, [](const Settings& s) { return s.holdFree.use; }, "< on >"},
        {12, 1, [](const Settings& s) { return s.captions == CaptionPlace::Over; }, "< over the picture >"},
        {12, -1, [](const Settings& s) { return s.captions == CaptionPlace::Below; }, "< below the picture >"},
        {13, -4, [](const Settings& s) { return s.musicVolume == 60; }, "< 60 % >"},
        {14, -12, [](const Settings& s) { return s.effectsVolume == 0; }, "< 0 % >"},
    };
    for (const Case& c : cases) {
        SettingsOverlay o = opened();
        down(o, c.row);
        for (int i = 0; i < std::abs(c.rights); ++i) o.move(c.rights > 0 ? Move::Right : Move::Left);
        EXPECT_TRUE(c.holds(o.settings())) << o.rowNames()[o.row()] << " " << c.rights;
        EXPECT_EQ(o.rowValues()[o.row()], c.value) << o.rowNames()[o.row()];
    }
    SettingsOverlay recording = opened(Settings{}, true);
    down(recording, 9);
    EXPECT_FALSE(recording.move(Move::Left));
    EXPECT_EQ(recording.settings().speed, 100);
    EXPECT_NE(recording.panels().front().lines.back().text.find("stays while recording"), std::string::npos);
    // Every row fits the picture, with its value, on one band over it.
    const std::vector<DrawPanel> panels = recording.panels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].lines.size(), panels[1].lines.size());
    const float height =
        static_cast<float>(panels[0].lines.size()) * (static_cast<float>(panels[0].size) + panels[0].lineGap) +
        2 * panels[0].padY;
    EXPECT_GE(panels[0].y, 0);
    EXPECT_LE(panels[0].y + height, kPictureHeight);
}

// The keyboard and the gamepad move through the settings alike, and a remapped player's
// own keys move too.
TEST(SettingsOverlay, TheKeyboardAndTheGamepadMoveThroughIt) {
    const auto code = [](const char* name) { return KeyChord{*keyFromName(name), false}; };
    WindowAction window = WindowAction::None;
    SettingsOverlay keys = opened();
    for (const char* k : {"Down", "Down", "Down", "Right", "Enter"}) keys.key(code(k), std::nullopt, window);
    EXPECT_TRUE(keys.waiting());
    keys.key(code("LAlt"), std::nullopt, window);
    EXPECT_TRUE(keys.waiting()) << "an Alt key alone goes on waiting";
    EXPECT_TRUE(keys.key(KeyChord{*keyFromName("J"), true}, std::nullopt, window));
    EXPECT_EQ(keys.settings().controls.of(Action::Jump).keys[1], (KeyChord{*keyFromName("J"), true}));
    keys.key(code("Backspace"), std::nullopt, window);
    EXPECT_EQ(keys.settings().controls.of(Action::Jump).keys.size(), 3u);
    // A player's own walking key changes a value; their mute key mutes the window.
    for (int i = 0; i < 6; ++i) keys.key(code("Down"), std::nullopt, window);  // Game speed
    keys.key(code("A"), Action::WalkLeft, window);
    EXPECT_EQ(keys.settings().speed, 90);
    keys.key(code("M"), Action::Mute, window);
    EXPECT_EQ(window, WindowAction::ToggleMute);
    keys.key(code("F1"), std::nullopt, window);
    EXPECT_FALSE(keys.isOpen());

    SettingsOverlay pad = opened();
    pad.pushed(PadButton::Down, false);  // the stick
    pad.button(PadButton::Down);         // the browser's d-pad buttons
    pad.pushed(PadButton::Down, true);   // the d-pad as an axis: Jump
    pad.button(PadButton::South);
    EXPECT_TRUE(pad.waiting());
    EXPECT_FALSE(pad.pushed(PadButton::Up, false)) << "the stick chooses no button";
    EXPECT_TRUE(pad.pushed(PadButton::Up, true));  // the d-pad's up, chosen for Jump
    EXPECT_EQ(pad.settings().controls.actionOfButton(PadButton::Up), Action::Jump);
    pad.button(PadButton::South);
    EXPECT_FALSE(pad.button(PadButton::Back)) << "Back while waiting leaves it";
    EXPECT_TRUE(pad.isOpen());
    pad.button(PadButton::East);
    EXPECT_FALSE(pad.isOpen());
}

// An assisted run keeps its speed in its run and is never kept as the best run.
TEST(BestRun, ARunBelowFullSpeedIsNeverTheBest) {
    std::string error;
    const std::optional<Script> script = loadScript(kRoot + "/examples/whole-game.rec", error);
    ASSERT_TRUE(script) << error;
    const LevelNumbers levels = readLevelNumbers(kRoot + "/assets/level1.txt");
    SimOptions options;
    options.levels = levels;
    options.screens = true;
    Simulation sim(options);
    RacingOptions racing;
    racing.levelsSha256 = levelsSha256(levels);
    sim.runner().race(racing);
    sim.runner().racing()->noteSpeed(90);
    bool kept = false;
    sim.run(*script, [&](const Simulation&) { kept = kept || sim.runner().racing()->newBest().has_value(); });
    ASSERT_TRUE(sim.runner().racing()->run());
    EXPECT_EQ(sim.runner().racing()->run()->header.speed, 90);
    EXPECT_FALSE(kept);
    const BestRunRead read = readBestRun(runLink(*sim.runner().racing()->run()), racing.levelsSha256);
    EXPECT_FALSE(read.run.has_value());
    EXPECT_EQ(read.reason, "assisted");
}

}  // namespace
}  // namespace quill
