// TraceWriterTest.cpp — the trace's fast paths against the plain ones they replace.
//
// Numbers: formatTraceNumber writes whole numbers and plain decimals without the general
// formatter, so it is held to printf's "%.9g" over a sweep of the whole float range and
// over the places where a hand-made formatter goes wrong (a rounding that carries into a
// new digit, halfway cases, the edges of the plain-decimal range).
//
// Lines: quillibrant-sim writes its trace in large blocks, straight from each frame's
// state and output, and draws no picture; its output must be exactly the lines that
// Simulation::traceLine gives, one per frame, for a simulation whose every frame is drawn.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/scripted/Simulation.h"
#include "sim/Trace.h"

#ifndef QUILL_SIM_BINARY
#define QUILL_SIM_BINARY ""
#endif

namespace quill {
namespace {

std::string printfText(float v) {
    if (!std::isfinite(v)) return "null";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

std::string ours(float v) {
    char buffer[kTraceNumberRoom];
    return std::string(buffer, formatTraceNumber(buffer, v));
}

float fromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(TraceNumberFormat, MatchesPrintfAcrossTheWholeFloatRange) {
    // About a million floats spread over every exponent, both signs, NaNs and infinities
    // among them (the stride is odd, so the low bits of the mantissa vary too).
    int mismatches = 0;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093) {
        const float f = fromBits(static_cast<std::uint32_t>(bits));
        const std::string want = printfText(f), got = ours(f);
        if (got != want && ++mismatches <= 10) ADD_FAILURE() << "bits " << bits << ": %.9g gives " << want << ", we give " << got;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(TraceNumberFormat, MatchesPrintfWhereRoundingIsHard) {
    std::vector<float> values;
    // Around every power of ten from 1e-6 to 1e10: the choice between plain decimals and
    // an exponent, and nine nines rounding up into a tenth digit.
    for (int k = -6; k <= 10; ++k) {
        float p = static_cast<float>(std::pow(10.0, k));
        for (int i = 0; i < 40; ++i) p = std::nextafter(p, 0.0f);
        for (int i = 0; i < 80; ++i, p = std::nextafter(p, FLT_MAX)) values.push_back(p);
    }
    // Halfway cases: floats whose exact value ends in a 5 just past the ninth digit
    // (1234567.125 and its neighbours an eighth apart, 0.5 steps near 1e8, ...).
    for (int i = 0; i < 64; ++i) {
        values.push_back(1234567.0f + 0.125f * static_cast<float>(i));
        values.push_back(8388600.0f + 0.5f * static_cast<float>(i));
        values.push_back(99999990.0f + 2.0f * static_cast<float>(i));
        values.push_back(16777216.0f * 8 + 8.0f * static_cast<float>(i));
    }
    // The values the game's motion produces: gravity 0.15 a step, speeds, sub-pixel places.
    for (float y = 0, vy = 0; y < 400; vy += 0.15f, y += vy) values.push_back(y);
    for (float x = 640; x > -40; x -= 0.775f) values.push_back(x);
    for (const float v : {0.0f, 0.1f, 0.15f, 6.6f, 357.5f, 1.0f / 3.0f, 1e-4f, 9.99999e-5f, FLT_MIN,
                          std::numeric_limits<float>::denorm_min(), FLT_MAX, 999999999.0f, 1e9f,
                          8388607.5f, 0.000123456789f})
        values.push_back(v);
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) values.push_back(-values[i]);
    for (const float v : values) EXPECT_EQ(ours(v), printfText(v)) << "float bits of " << printfText(v);
}

// The output of a command, whole.
std::string outputOf(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(TraceOutput, TheSimulatorWritesExactlyTheLinesOfEveryFrame) {
    ASSERT_TRUE(std::strlen(QUILL_SIM_BINARY) > 0) << "quillibrant-sim was not built";
    struct Case {
        const char* what;
        std::string args;
        long maxFrames;
    };
    const Case cases[] = {
        {"the whole game, many blocks", "--screens examples/whole-game.txt", -1},
        {"three frames, less than a block", "--screens --frames 3 examples/whole-game.txt", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        const std::string got = outputOf("cd '" QUILL_SOURCE_DIR "' && '" QUILL_SIM_BINARY "' --trace " + c.args, status);
        ASSERT_EQ(status, 0);

        std::string error;
        const auto script = loadScript(std::string(QUILL_SOURCE_DIR) + "/examples/whole-game.txt", error);
        ASSERT_TRUE(script) << error;
        SimOptions options;
        options.screens = true;
        options.maxFrames = c.maxFrames;
        Simulation sim(options);  // run from the repository root, as the simulator is
        std::string want;
        sim.run(*script, [&](const Simulation& s) {
            static_cast<void>(s.picture());  // drawn, as in a window
            want += s.traceLine() + '\n';
        });
        ASSERT_GT(sim.frames(), 0);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "the first difference is at byte "
                                 << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
    }
}

}  // namespace
}  // namespace quill
