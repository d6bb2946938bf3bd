// TraceNumbersTest.cpp — the trace writes every number as it always has: each float in
// the shortest form that reads back to the same float, exactly as printf's "%.9g" spells
// it ("null" when it is not finite). Traces of old runs are compared byte for byte with
// new ones, so a faster number writer must not change a single character. Every float
// field of a frame is set to a sentinel, then to each tricky value in turn, and the two
// lines must differ only where the sentinel stood.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/scripted/Simulation.h"
#include "sim/Trace.h"

namespace quill {
namespace {

// Every float of the frame that the trace writes.
void setEveryFloat(Simulation& sim, float v) {
    GameState& g = sim.game.state;
    for (float* f : {&g.player.x, &g.player.y, &g.player.vx, &g.player.vy,               //
                     &g.stranger.x, &g.stranger.y, &g.stranger.vx, &g.stranger.vy,       //
                     &g.cat.x, &g.cat.y, &g.cat.vx, &g.cat.vy,                           //
                     &g.actionItem.x, &g.actionItem.y, &g.actionItem.vx, &g.actionItem.vy,
                     &g.actionItem.sprite.angle, &g.goalMarker.x, &g.goalMarker.y,        //
                     &g.goalMarker.vx, &g.goalMarker.vy, &g.caption.x, &g.caption.y})
        *f = v;
    for (Prop& p : g.flyingPieces) p.x = p.y = p.vx = p.vy = v;
    g.view = View{v, v, v, v};
}
constexpr int kFloatsInATraceLine = 23 + 8 + 4;

std::string printfText(float v) {
    if (!std::isfinite(v)) return "null";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

// The line without its "hash" field, which changes with every value.
std::string withoutHash(const std::string& line) {
    const std::size_t at = line.find(",\"hash\":\"");
    if (at == std::string::npos) return line;
    const std::size_t end = line.find('"', at + 9);
    return end == std::string::npos ? line : line.substr(0, at) + line.substr(end + 1);
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to, int& count) {
    count = 0;
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
        ++count;
    }
    return s;
}

TEST(TraceNumbers, EveryFloatIsWrittenAsPrintfWritesIt) {
    const float tricky[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.15f, 6.6f, -2.5f, 357.5f, 1.0f / 3.0f, 2.0f / 3.0f,
        608.0f, 16777216.0f, 16777218.0f, 123456792.0f, 100000000.0f, 1e9f, 1e10f, 1e21f, -3.4e38f,
        1e-4f, 1e-5f, 1.0000001e-7f, 0.000123456789f, FLT_MIN,
        std::numeric_limits<float>::denorm_min(), FLT_MAX, FLT_EPSILON, 1.0f + FLT_EPSILON,
        std::nextafter(0.1f, 1.0f), std::nextafter(100.0f, 0.0f), 999999.9f, 9.99999944e-10f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
    };
    Simulation sim(SimOptions{});  // the shipped level 1
    sim.runFrames(3);

    constexpr float kSentinel = 4321.125f;
    setEveryFloat(sim, kSentinel);
    const std::string withSentinel = withoutHash(sim.traceLine());
    for (const float v : tricky) {
        SCOPED_TRACE(printfText(v));
        setEveryFloat(sim, v);
        int replaced = 0;
        const std::string expected = replaceAll(withSentinel, "4321.125", printfText(v), replaced);
        ASSERT_EQ(replaced, kFloatsInATraceLine) << "the sentinel should stand in every float field";
        EXPECT_EQ(withoutHash(sim.traceLine()), expected);
    }
}

}  // namespace
}  // namespace quill
