// HoldFreeTest.cpp — walking and using without holding, end to end: a player's taps go
// through the input map into the game's queue and the frame runner plays the game, as the
// desktop window does. The rules still read held keys: the game of two taps is, trace
// line for trace line, the game of a key held from the one to the other; and one tap of
// the use key turns the wheel all the way and lets go by itself once it is turned.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestLevels.h"
#include "runner/FrameRunner.h"
#include "toolkit/EventQueue.h"
#include "toolkit/InputMap.h"

namespace quill {
namespace {

// The player at the keyboard: on given frames a key goes down or comes up, through the
// input map; after each frame the map sees the state (as SfmlPlatform::frameDone does).
class Player final : public InputSource {
public:
    struct Step {
        long frame;
        int code;
        bool down;
    };
    Player(HoldFree options, std::vector<Step> steps, long frames)
        : map_(Controls(), options), steps_(std::move(steps)), frames_(frames) {}

    bool next(SoundStatus music, FrameInput& input) override {
        if (frame_ >= frames_) return false;
        ++frame_;
        std::vector<Event> out;
        for (const Step& s : steps_)
            if (s.frame == frame_) {
                if (s.down) map_.keyPressed(s.code, false, out);
                else map_.keyReleased(s.code, out);
            }
        arrive(out);
        input = queue_.nextFrame(static_cast<float>(frame_) / kFrameRate, music);
        return true;
    }
    void frameDone(const GameState& state) {
        std::vector<Event> out;
        map_.frameDone(state, out);
        arrive(out);
    }
    bool holds(int key) const { return queue_.isHeld(key); }

private:
    void arrive(const std::vector<Event>& events) {
        for (const Event& e : events) queue_.arrive(e);
    }
    InputMap map_;
    EventQueue queue_;
    std::vector<Step> steps_;
    long frames_;
    long frame_ = 0;
};

class Lines final : public TraceSink {
public:
    void lineAdded() override {}
};

struct Played {
    std::vector<std::string> trace;
    long used = 0;        // the first frame after which the item was used
    bool xHeldAtEnd = false;
    float x = 0;
};

// A room with the wheel (item 1) at column 2 and the stranger and the cat far off; play
// from its start (no screens).
Played play(Player& player, const std::function<void(long, const GameState&)>& each = {}) {
    const LevelNumbers levels = levelNumbers(testlevels::format({testlevels::room(0, 1, 15, 10, 2, 10, 18, 10)}));
    HeadlessDevices devices;
    FrameRunner runner(devices);
    runner.start(AssetPaths{}, GameStart{levels, 1, false});
    runner.setInput(&player);
    Lines lines;
    runner.trace(&lines);
    Played p;
    while (runner.runFrame()) {
        player.frameDone(runner.state());
        if (p.used == 0 && runner.state().goalMarker.itemUsed) p.used = runner.frames();
        if (each) each(runner.frames(), runner.state());
    }
    for (std::size_t at = 0, end; (end = lines.lines.find('\n', at)) != std::string::npos; at = end + 1)
        p.trace.push_back(lines.lines.substr(at, end - at));
    p.xHeldAtEnd = player.holds(key::X);
    p.x = runner.state().player.x;
    return p;
}

TEST(HoldFree, TapsPlayTheGameOfKeysHeldFromOneTapToTheNext) {
    constexpr long kFrames = 900;
    // Walk right from frame 100 to 130, stopped by a tap of Left; walk back from 200 to
    // 210, stopped by a tap of the same way's other key; then one tap of X at the wheel.
    const auto tap = [](long frame, int code) {
        return std::vector<Player::Step>{{frame, code, true}, {frame, code, false}};
    };
    std::vector<Player::Step> taps;
    for (const auto& t : {tap(100, key::Right), tap(130, key::Left), tap(200, key::A), tap(210, key::Left),
                          tap(300, key::X)})
        taps.insert(taps.end(), t.begin(), t.end());
    Player free(HoldFree{true, true}, taps, kFrames);
    bool walked = false;
    const Played p = play(free, [&](long frame, const GameState& g) {
        if (frame == 120) walked = g.player.vx > 0;
    });
    EXPECT_TRUE(walked) << "a tap sets Vodiv walking";
    ASSERT_GT(p.used, 300) << "one tap turned the wheel all the way";
    EXPECT_GT(p.used, 320) << "the wheel takes many frames of the key held";
    EXPECT_FALSE(p.xHeldAtEnd) << "the key lets go by itself once the item is used";

    // The same game with the keys held down, from each tap to the next, and X from its
    // tap to the frame after the wheel is turned.
    Player held(HoldFree{}, {{100, key::Right, true}, {130, key::Right, false}, {200, key::Left, true},
                             {210, key::Left, false}, {300, key::X, true}, {p.used + 1, key::X, false}},
                kFrames);
    const Played h = play(held);
    ASSERT_EQ(p.trace.size(), h.trace.size());
    for (std::size_t i = 0; i < p.trace.size(); ++i) ASSERT_EQ(p.trace[i], h.trace[i]) << "frame " << i + 1;
    EXPECT_EQ(p.x, h.x);
}

// Without the options a tap is a tap: Vodiv steps and stops, and the wheel barely turns.
TEST(HoldFree, WithoutTheOptionsATapIsATap) {
    Player plain(HoldFree{}, {{100, key::Right, true}, {100, key::Right, false}, {300, key::X, true},
                              {300, key::X, false}},
                 600);
    float vx = 1;
    const Played p = play(plain, [&](long frame, const GameState& g) {
        if (frame == 160) vx = g.player.vx;
    });
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(p.used, 0);
}

}  // namespace
}  // namespace quill
