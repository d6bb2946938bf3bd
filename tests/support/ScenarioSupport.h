// ScenarioSupport.h — what the scenario tests share: tiny rooms written by the test, a
// whole Game on the headless platform built on them, and input scripts given as text.
//
//   quill::scenario::Scenario s({quill::scenario::goalRoom()});
//   s.run("press X\nframes 1\n");
//   EXPECT_TRUE(s.state().goalMarker.itemUsed);
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestLevels.h"
#include "game/Picture.h"
#include "platform/scripted/Simulation.h"

namespace quill::scenario {

using testlevels::LevelBlock;
using testlevels::room;

// The sounds the last frame of `sim` started (from the beginning, or resumed), in order.
inline std::vector<SoundId> soundsStarted(const Simulation& sim) {
    std::vector<SoundId> started;
    for (const SoundCommand& c : sim.lastOutput())
        if (c.action == SoundAction::Play) started.push_back(c.sound);
    return started;
}

// Options that start the game at level n, as `quillibrant-sim --start-level n` does.
inline SimOptions atLevel(int n) {
    SimOptions options;
    options.startLevel = n;
    return options;
}

// Where Vodiv stands at rest on the floor of row 11: just clear of its top (y + 32 < 352),
// as a landing leaves him, so that he can walk; one step of gravity (0.15) touches it.
constexpr float kFloorY = 319.875f;

// The room for reaching a goal: a spring (type 2) at column 18, the stranger far left at
// column 3 and the cat at `catColumn`. Vodiv at kGoalX on the floor reaches the item,
// and the goal marker of every level once it has fallen onto the floor.
constexpr float kGoalX = 590;
inline LevelBlock goalRoom(int catColumn = 1) { return room(0, 2, 3, 10, 18, 10, catColumn, 10); }

// The room for the talking rules: stranger at column 6 (x 192), item at column 7 (x 224),
// cat at column 8 (x 256), all on the floor.
inline LevelBlock talkRoom(int strangerType = 0, int itemType = 0) {
    return room(strangerType, itemType, 6, 10, 7, 10, 8, 10);
}

// A Game on the headless platform, with its level file and its sound files in a folder
// of its own. The sound files exist (so the music really plays); the sprite sheet and the
// font do not, which the game does not mind.
class Scenario {
public:
    explicit Scenario(const std::vector<LevelBlock>& levels, SimOptions options = {}) {
        options.paths.levels = dir_.write("levels.txt", testlevels::format(levels));
        options.paths.gush = dir_.write("gush.wav", "sound");
        options.paths.click = dir_.write("click.wav", "sound");
        options.paths.spring = dir_.write("spring.wav", "sound");
        options.paths.ding = dir_.write("ding.wav", "sound");
        options.paths.music = dir_.write("music.ogg", "sound");
        options.paths.sprites = dir_.missing("sprites.png");
        options.paths.font = dir_.missing("font.ttf");
        sim_ = std::make_unique<Simulation>(options);
    }

    Game& game() { return sim_->game; }
    // All that the rules change; a test may set it between frames.
    GameState& state() { return sim_->game.state; }
    Simulation& sim() { return *sim_; }
    // The input device the scripts feed: its queue holds the events not yet taken and
    // the keys held.
    const EventQueue& events() const { return sim_->input.queue(); }
    // How many events wait in the queue (counted on a copy).
    std::size_t pendingEvents() const {
        EventQueue copy = events();
        std::size_t n = 0;
        for (Event e; copy.take(e);) ++n;
        return n;
    }
    // Whether the last frame asked `action` of `id`.
    bool asked(SoundId id, SoundAction action) const {
        for (const SoundCommand& c : sim_->lastOutput())
            if (c.sound == id && c.action == action) return true;
        return false;
    }
    // The sounds as the device reports them after the last frame.
    const SoundModel& sounds() const { return sim_->sounds; }

    // Runs an input script given as text; a malformed script fails the test.
    void run(const std::string& text, const Simulation::FrameObserver& onFrame = {}) {
        std::istringstream in(text);
        std::string error;
        const auto script = parseScript(in, "scenario", error);
        ASSERT_TRUE(script.has_value()) << error;
        sim_->run(*script, onFrame);
    }
    void frames(long n, const Simulation::FrameObserver& onFrame = {}) { sim_->runFrames(n, onFrame); }

    // Runs frames until `done` holds after a frame (true) or `limit` frames have passed.
    bool runUntil(const std::function<bool(const GameState&)>& done, long limit = 2000) {
        for (long i = 0; i < limit && !sim_->stopped(); ++i) {
            sim_->runFrames(1);
            if (done(sim_->state())) return true;
        }
        return false;
    }

    // Puts Vodiv at rest at (x, y), standing on what lies below (the floor by default).
    void placeVodiv(float x, float y = kFloorY) {
        Player& p = state().player;
        p.x = x;
        p.y = y;
        p.vx = 0;
        p.vy = 0;
    }

    // Uses the goal room's spring and stands on the goal marker: X for one frame at
    // kGoalX, then frames until the level is complete. Returns false if it never is.
    bool reachGoal() {
        placeVodiv(kGoalX);
        run("press X\nframes 1\nrelease X\n");
        return runUntil([](const GameState& g) { return g.levelComplete; }, 400);
    }

    // The picture of the last displayed frame, drawn from the state as it stands: ask
    // for it before changing the state.
    Picture picture() const { return sim_->picture(); }
    // What it draws, in order.
    std::vector<DrawItem> lastFrame() const { return picture().items; }
    // Whether `id` was started in the last displayed frame.
    bool started(SoundId id) const { return sim_->started(id); }
    int solidCount() {
        int n = 0;
        for (const Tile& t : state().tileMap.tiles) n += t.solid ? 1 : 0;
        return n;
    }

private:
    testsupport::TempDir dir_;
    std::unique_ptr<Simulation> sim_;
};

}  // namespace quill::scenario
