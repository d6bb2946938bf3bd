// GameStateTest.cpp — the state record and its hash: the field list covers the whole
// record, any one field changed changes the hash, and equal runs give equal hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "ScenarioSupport.h"
#include "game/StateFields.h"

namespace quill {
namespace {

using scenario::Scenario;

// Where each field the list names sits in the record.
struct Slot {
    std::string name;
    std::size_t offset, size;
};

class SlotRecorder {
public:
    explicit SlotRecorder(const GameState& s) : base_(reinterpret_cast<const char*>(&s)) {}
    std::vector<Slot> slots;

    void begin(const char* name) { path_.push_back(name ? name : "[]"); }
    void end() { path_.pop_back(); }
    void beginList(const char* name) { path_.push_back(name); }
    void endList() { path_.pop_back(); }
    template <typename T>
    void field(const char* name, const T& v) { add(name, v); }
    template <typename T>
    void hidden(const char* name, const T& v) { add(name, v); }
    void screen(const char* name, const GameState& s) { add(name, s.screen); }
    void event(const char* name, const Event& e) {
        add(name, e.type);
        add("event.key", e.key);
    }
    void view(const char* name, const View& v) {
        add(name, v.centerX);
        add(name, v.centerY);
        add(name, v.halfWidth);
        add(name, v.halfHeight);
    }
    void sprite(const Sprite& s, Angle) {
        add("sprite.image", s.image);
        add("sprite.cell.left", s.cell.left);
        add("sprite.cell.top", s.cell.top);
        add("sprite.cell.width", s.cell.width);
        add("sprite.cell.height", s.cell.height);
        add("sprite.angle", s.angle);
    }
    void line(const char* name, const Line& l) { add(name, l); }
    void color(const char* name, const Color& c) { addColor(name, c); }
    void frameOutput() {}
    void tiles(const char*, const TileMap& m) {
        for (const Tile& t : m.tiles) {
            add("tile.solid", t.solid);
            add("tile.code", t.code);
        }
    }

private:
    template <typename T>
    void add(const char* name, const T& v) {
        if constexpr (std::is_same_v<T, Color>) {
            addColor(name, v);
        } else {
            std::string full;
            for (const std::string& p : path_) full += p + ".";
            slots.push_back({full + name, static_cast<std::size_t>(reinterpret_cast<const char*>(&v) - base_),
                             sizeof(T)});
        }
    }
    void addColor(const char* name, const Color& c) {
        for (const std::uint8_t* channel : {&c.r, &c.g, &c.b, &c.a}) add(name, *channel);
    }

    const char* base_;
    std::vector<std::string> path_;
};

std::vector<Slot> slotsOf(const GameState& s) {
    SlotRecorder recorder(s);
    visitState(recorder, s);
    std::sort(recorder.slots.begin(), recorder.slots.end(),
              [](const Slot& a, const Slot& b) { return a.offset < b.offset; });
    return recorder.slots;
}

// A state from the middle of play: the item used, the pieces flying, a caption up.
GameState busyState() {
    Scenario s({scenario::talkRoom()});
    s.frames(120);
    s.placeVodiv(200);
    s.run("press X Left\nframes 5\n");
    EXPECT_TRUE(s.state().goalMarker.itemUsed);
    return s.state();
}

TEST(GameStateFields, TheListCoversTheWholeRecordOnce) {
    const GameState state = busyState();
    const std::vector<Slot> slots = slotsOf(state);
    std::size_t at = 0;
    for (const Slot& slot : slots) {
        ASSERT_GE(slot.offset, at) << slot.name << " overlaps the field before it";
        // A gap is only padding, shorter than the widest alignment in the record (this
        // misses a forgotten flag tucked into padding, not a forgotten number).
        EXPECT_LT(slot.offset - at, alignof(GameState)) << "bytes " << at << ".." << slot.offset
                                                        << " before " << slot.name << " are in no field";
        at = slot.offset + slot.size;
    }
    EXPECT_LT(sizeof(GameState) - at, alignof(GameState)) << "the record's last bytes are in no field";
}

TEST(GameStateHash, AnyOneFieldChangedChangesIt) {
    const GameState state = busyState();
    const std::uint64_t hash = stateHash(state);
    for (const Slot& slot : slotsOf(state)) {
        GameState changed = state;
        // The lowest bit of the field's first byte: a flag flips, a number moves by one
        // step (a float by its last bit), an enum names its neighbour.
        reinterpret_cast<unsigned char*>(&changed)[slot.offset] ^= 1;
        EXPECT_NE(stateHash(changed), hash) << slot.name;
    }
}

TEST(GameStateHash, EqualStatesAndEqualRunsGiveEqualHashes) {
    const GameState a = busyState();
    const GameState copy = a;
    EXPECT_EQ(stateHash(copy), stateHash(a));
    EXPECT_EQ(stateHash(busyState()), stateHash(a)) << "a second run of the same script";
    EXPECT_NE(stateHash(GameState{}), stateHash(a));

    // Frame by frame, two runs agree, and the hash moves as the game does.
    std::vector<std::uint64_t> first, second;
    const char* script = "frames 30\npress Right Space\nframes 60\n";
    Scenario s1({scenario::talkRoom()}), s2({scenario::talkRoom()});
    s1.run(script, [&](const Simulation& sim) { first.push_back(stateHash(sim.state())); });
    s2.run(script, [&](const Simulation& sim) { second.push_back(stateHash(sim.state())); });
    ASSERT_EQ(first.size(), 90u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[40], first[41]) << "Vodiv moves between these frames";
}

}  // namespace
}  // namespace quill
