// ExamplesTest.cpp — replays the input scripts under examples/ against the levels the game
// ships and checks that each ends as it says: examples/levelN.txt, begun at level N, ends
// on the first frame of level N + 1 (of the ending after level 5); examples/whole-game.txt,
// begun on the title screen, plays all five levels and quits with a key on the ending, and
// so does examples/whole-game.rec, the real game's recording of it.
// This is the proof that the game can be finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Replay.h"
#include "platform/scripted/Simulation.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using testsupport::replay;
using testsupport::ReplayLog;

const fs::path kRoot = QUILL_SOURCE_DIR;
const fs::path kExamples = kRoot / "examples";

// The game's own assets, wherever the test runs from.
AssetPaths shippedAssets() {
    const AssetPaths relative;
    AssetPaths p;
    for (auto [field, path] : {std::pair{&p.sprites, relative.sprites}, {&p.font, relative.font},
                               {&p.gush, relative.gush},       {&p.click, relative.click},
                               {&p.spring, relative.spring},   {&p.ding, relative.ding},
                               {&p.music, relative.music},     {&p.levels, relative.levels}})
        *field = (kRoot / path).string();
    return p;
}

Script load(const fs::path& file) {
    std::string error;
    const auto script = loadScript(file.string(), error);
    EXPECT_TRUE(script.has_value()) << error;
    return script.value_or(Script{});
}

std::vector<fs::path> exampleScripts() {
    std::vector<fs::path> files;
    if (fs::is_directory(kExamples))
        for (const auto& entry : fs::directory_iterator(kExamples))
            if (entry.is_regular_file() && entry.path().extension() == ".txt")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// quillibrant-sim run from the repository root with no options plays the shipped level 1
// with the game's own relative asset paths: the same room, and Vodiv falling into it the
// same way, as with the paths spelled out.
TEST(Examples, NoOptionsPlayTheShippedLevelFromTheRepositoryRoot) {
    Simulation plain{SimOptions{}};
    SimOptions spelledOut;
    spelledOut.paths = shippedAssets();
    Simulation shipped(spelledOut);
    plain.runFrames(10);
    shipped.runFrames(10);
    EXPECT_EQ(plain.frames(), 10);
    EXPECT_FALSE(plain.stopped());
    const auto codes = [](const Simulation& s) {
        std::vector<int> all;
        for (const Tile& t : s.state().tileMap.tiles) all.push_back(t.solid ? t.code : -1 - t.code);
        return all;
    };
    EXPECT_EQ(codes(plain), codes(shipped));
    EXPECT_NE(std::count_if(shipped.state().tileMap.tiles.begin(), shipped.state().tileMap.tiles.end(),
                            [](const Tile& t) { return t.solid; }),
              0)
        << "level 1 has a floor";
    EXPECT_GT(plain.state().player.y, 0.0f) << "Vodiv falls from the room's top";
    EXPECT_EQ(plain.state().player.y, shipped.state().player.y);
}

TEST(Examples, TheFolderHoldsAScriptForEveryLevelAndTheWholeGame) {
    ASSERT_TRUE(fs::is_directory(kExamples)) << kExamples << " is missing: the example scripts "
                                                "(level1.txt ... level5.txt, whole-game.txt) belong there";
    for (const char* name : {"level1.txt", "level2.txt", "level3.txt", "level4.txt", "level5.txt",
                             "whole-game.txt"})
        EXPECT_TRUE(fs::is_regular_file(kExamples / name)) << name << " is missing from examples/";
    for (const fs::path& file : exampleScripts()) {
        SCOPED_TRACE(file.filename().string());
        load(file);
    }
}

TEST(Examples, EachLevelScriptFinishesItsLevelFromItsStart) {
    const std::regex levelName("level([1-5])\\.txt");
    int replayed = 0;
    for (const fs::path& file : exampleScripts()) {
        std::smatch m;
        const std::string name = file.filename().string();
        if (!std::regex_match(name, m, levelName)) continue;
        SCOPED_TRACE(name);
        const int n = std::stoi(m[1]);
        SimOptions options;
        options.paths = shippedAssets();
        options.startLevel = n;
        Simulation sim(options);
        const ReplayLog r = replay(sim, load(file));
        ++replayed;
        EXPECT_TRUE(r.allCommandsRun) << "the game quit before the script's end";
        EXPECT_EQ(r.levelsEntered, (std::vector<int>{n, n + 1}));
        EXPECT_EQ(r.lastChangeFrame, r.frames) << "the script ends on the first frame after the level";
        EXPECT_EQ(sim.state().gameFinished, n == kLastLevel);
        EXPECT_FALSE(sim.state().quitRequested);
        if (n < kLastLevel) {
            EXPECT_EQ(sim.state().player.x, 0.0f) << "Vodiv starts the next level";
        }
    }
    EXPECT_EQ(replayed, 5) << "examples/level1.txt ... level5.txt";
}

// examples/whole-game.txt (with --screens) and examples/whole-game.rec, the recording the
// real game made of it (tools/record/make-example.sh), each play the whole game.
void expectWholeGame(const fs::path& file) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_TRUE(fs::is_regular_file(file)) << file << " is missing";
    const Script script = load(file);
    Simulation sim(testsupport::optionsToReplay(
        script, file.string(), shippedAssets(),
        "\n(after the levels change, tools/record/make-example.sh makes it again)"));
    long titleFrames = 0;
    const ReplayLog r = replay(sim, script, [&](const Simulation& s) {
        titleFrames += s.state().screen == Screen::Title ? 1 : 0;
    });
    EXPECT_GT(titleFrames, 0) << "it begins on the title screen";
    EXPECT_EQ(r.levelsEntered, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(sim.state().gameFinished);
    ASSERT_TRUE(sim.game.finished()) << "the game did not quit";
    EXPECT_EQ(sim.state().lastEvent.type, EventType::KeyPressed);
    EXPECT_TRUE(sim.state().lastEventOnEnding) << "quit by a key pressed on the ending";
    // The key that quits is pressed by the last command but one or the last.
    EXPECT_GE(r.commandsRun + 2, script.commands.size()) << "the quit comes at the script's end";
}

TEST(Examples, TheWholeGameRunsFromTheTitleToTheEnding) { expectWholeGame(kExamples / "whole-game.txt"); }

TEST(Examples, TheRecordingOfTheWholeGamePlaysItToo) {
    ASSERT_TRUE(load(kExamples / "whole-game.rec").recording.has_value())
        << "whole-game.rec starts with a recording's first line";
    expectWholeGame(kExamples / "whole-game.rec");
}

}  // namespace
}  // namespace quill
