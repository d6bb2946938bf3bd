// fuzz_level_play — libFuzzer target: the whole headless game played for a few seconds
// on a hostile level file.
//
// Input: byte 0 picks the level to start on (1..5); the next 16 bytes are the player's
// hands, one byte for each 15 frames (bits: Left, Right, Space, X, C held; bit 5 a window
// event, bits 6-7 which one); the rest is the level file. After every frame the soak's
// invariants must hold (finite numbers, Vodiv inside the room, the fade and level
// number in range, the room's solid tiles consistent with their codes), and nothing may
// crash, hang or trip a sanitizer, whatever the header's types and positions.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Soak.h"
#include "game/Keys.h"
#include "platform/scripted/Simulation.h"

namespace {

constexpr std::size_t kHandBytes = 16;
constexpr int kFramesPerHand = 15;
constexpr int kKeys[] = {quill::key::Left, quill::key::Right, quill::key::Space, quill::key::X,
                         quill::key::C};
constexpr quill::EventType kEvents[] = {quill::EventType::Resized, quill::EventType::LostFocus,
                                        quill::EventType::GainedFocus,
                                        quill::EventType::MouseButtonPressed};

const std::string& levelPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/quill-fuzz-play-" +
               std::to_string(getpid()) + ".txt";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + kHandBytes) return 0;
    std::FILE* f = std::fopen(levelPath().c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data + 1 + kHandBytes, 1, size - 1 - kHandBytes, f);
    std::fclose(f);

    quill::SimOptions options;
    options.paths.levels = levelPath();
    options.startLevel = data[0] % quill::kLastLevel + 1;
    quill::Simulation sim(options);
    std::vector<std::string> problems;
    for (std::size_t hand = 0; hand < kHandBytes; ++hand) {
        const std::uint8_t b = data[1 + hand];
        for (int k = 0; k < 5; ++k) {
            const bool want = b & (1u << k);
            if (want != sim.input.queue().isHeld(kKeys[k])) {
                if (want) sim.input.pressKey(kKeys[k]);
                else sim.input.releaseKey(kKeys[k]);
            }
        }
        if (b & 0x20) sim.input.arrive(quill::Event{kEvents[b >> 6]});
        for (int i = 0; i < kFramesPerHand; ++i) {
            // The game is stepped directly: the simulation runs no frame after a quit from
            // the ending, and the game must hold up after one too.
            sim.sounds.play(sim.game.step(sim.input.nextFrame(sim.music())));
            problems.clear();
            quill::soak::checkFrame(sim.state(), false, problems);
            if (!problems.empty()) {
                std::fprintf(stderr, "level play: %s\n", problems.front().c_str());
                std::abort();
            }
        }
    }
    return 0;
}
