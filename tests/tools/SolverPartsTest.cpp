// SolverPartsTest.cpp — the solver's parts on their own: its crew of threads runs every
// task of every batch once, and returns only when all are done, however small the batches
// and however many come one after another; a room's layouts of tiles are told apart by
// their tiles alone; a state of the search carries every field the outcome depends on.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "TestLevels.h"
#include "levels/Crew.h"
#include "levels/SearchState.h"
#include "platform/scripted/Simulation.h"

namespace quill::testing {
namespace {

using levels::Crew;

// Batch after batch, of 1 to 48 tasks (a batch of the search is 8 states, 3 to 6 tasks
// each): each task adds one to its own count, which the batch then finds at one, every
// one, the moment run returns. A task lost or taken twice between two batches (a thread
// late from one batch taking a task of the next) would show here, or hang the test.
TEST(SolverCrew, RunsEveryTaskOnceBeforeItReturns) {
    for (int helpers : {1, 3}) {
        Crew crew(helpers);
        std::vector<std::atomic<int>> counts(48);
        for (int batch = 0; batch < 30000; ++batch) {
            const int n = 1 + (batch * 7919) % 48;
            for (int i = 0; i < n; ++i) counts[static_cast<std::size_t>(i)].store(0);
            crew.run(n, [&](int thread, int i) {
                ASSERT_GE(thread, 0);
                ASSERT_LE(thread, helpers);
                counts[static_cast<std::size_t>(i)].fetch_add(1);
            });
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(counts[static_cast<std::size_t>(i)].load(), 1) << "batch " << batch << ", task " << i;
        }
    }
}

TEST(SolverLayouts, AreToldApartByTheirTilesAlone) {
    levels::Layouts layouts;
    TileMap map = testlevels::mapOf(testlevels::openRoom());
    EXPECT_EQ(layouts.idOf(map), 0u);
    TileMap opened = map;
    opened.at(5, 11).solid = false;
    EXPECT_EQ(layouts.idOf(opened), 1u);
    EXPECT_EQ(layouts.idOf(map), 0u);
    EXPECT_EQ(layouts.idOf(opened), 1u);
    TileMap other = map;
    other.at(7, 3).code = 4;  // another look, the same solid tiles: another layout all the same
    EXPECT_EQ(layouts.idOf(other), 2u);
    EXPECT_EQ(layouts.size(), 3u);
    EXPECT_EQ(layouts[1].at(5, 11).solid, false);
}

// A state taken from the game and written back into another game's state leaves every
// field the outcome depends on as it was; and two states taken from equal games are equal.
TEST(SolverState, CarriesEveryFieldTheOutcomeDependsOn) {
    SimOptions options;
    options.levels = readLevelNumbers(std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt");
    options.startLevel = 2;
    Simulation sim(options);
    for (int f = 0; f < 200; ++f) sim.runFrame(FrameInput{Event{}, KeySet{}, 0, sim.music()});
    GameState g = sim.state();
    g.player.vx = 1.25f;
    g.actionItem.sprite.angle = 357.5f;
    g.goalMarker.itemUsed = true;
    g.goalMarker.vy = 0.3f;
    g.fadeAlpha = 8;
    const levels::SearchState s = levels::SearchState::of(g, 1);
    GameState h = sim.state();
    s.into(h);
    EXPECT_EQ(h.player.x, g.player.x);
    EXPECT_EQ(h.player.y, g.player.y);
    EXPECT_EQ(h.player.vx, g.player.vx);
    EXPECT_EQ(h.player.vy, g.player.vy);
    EXPECT_EQ(h.player.jumping, g.player.jumping);
    EXPECT_EQ(h.player.liftDone, g.player.liftDone);
    EXPECT_EQ(h.player.jumpFrames, g.player.jumpFrames);
    EXPECT_EQ(h.actionItem.x, g.actionItem.x);
    EXPECT_EQ(h.actionItem.y, g.actionItem.y);
    EXPECT_EQ(h.actionItem.sprite.angle, g.actionItem.sprite.angle);
    EXPECT_EQ(h.goalMarker.itemUsed, true);
    EXPECT_EQ(h.goalMarker.vy, g.goalMarker.vy);
    EXPECT_EQ(h.fadeAlpha, 8);
    EXPECT_EQ(levels::SearchState::of(h, 1), s);
    EXPECT_EQ(levels::SearchState::of(h, 1).hash(), s.hash());
    EXPECT_FALSE(levels::SearchState::of(h, 0) == s);  // the layout is part of it
}

}  // namespace
}  // namespace quill::testing
