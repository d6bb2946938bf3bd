// SoundBankTest.cpp — the sounds decoded on the worker thread are exactly what a plain
// load on the game's thread makes: the same samples, rate and channels for every shipped
// sound, silence for a missing or broken file, and nothing used before it is ready.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/sfml/SfmlPlatform.h"
#include "platform/sfml/SoundBank.h"

namespace quill {
namespace {

using testsupport::scratchDir;

const std::string kAssets = std::string(QUILL_SOURCE_DIR) + "/assets/";

struct ShippedSound {
    SoundId id;
    const char* file;
};
// In the order the game loads them.
const ShippedSound kShipped[] = {
    {SoundId::Gush, "gush.wav"},     {SoundId::Click, "click.wav"}, {SoundId::Spring, "spring.wav"},
    {SoundId::Ding, "ding.wav"},     {SoundId::Music, "vezorezove.ogg"},
};

// The threads of this process, as the kernel counts them.
int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// A frame's output that asks one thing of one sound.
FrameOutput asking(SoundId id, SoundAction action) {
    FrameOutput out;
    out.send(id, action);
    return out;
}

std::vector<sf::Int16> samplesOf(const sf::SoundBuffer& b) {
    return std::vector<sf::Int16>(b.getSamples(), b.getSamples() + b.getSampleCount());
}

TEST(SoundBank, WorkerDecodesTheSameSamplesAsAPlainLoad) {
    SoundBank bank;
    bank.start();
    for (const ShippedSound& s : kShipped) bank.load(s.id, kAssets + s.file);
    for (const ShippedSound& s : kShipped) {
        SCOPED_TRACE(s.file);
        sf::SoundBuffer plain;
        ASSERT_TRUE(plain.loadFromFile(kAssets + s.file));
        const sf::SoundBuffer* decoded = bank.buffer(s.id);
        ASSERT_NE(decoded, nullptr);
        EXPECT_GT(decoded->getSampleCount(), 0u);
        EXPECT_EQ(decoded->getSampleRate(), plain.getSampleRate());
        EXPECT_EQ(decoded->getChannelCount(), plain.getChannelCount());
        EXPECT_TRUE(samplesOf(*decoded) == samplesOf(plain)) << "samples differ";
        // Each sound plays its own buffer, with the game's settings.
        const sf::Sound* sound = bank.sound(s.id);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->getBuffer(), decoded);
        EXPECT_FALSE(sound->getLoop());
        EXPECT_EQ(sound->getVolume(), 100.0f);
        EXPECT_EQ(sound->getPitch(), 1.0f);
    }
}

TEST(SoundBank, MissingOrBrokenFileLeavesOnlyThatSoundSilent) {
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing", scratchDir().missing("no-such-sound.wav")},
        {"not a sound", scratchDir().write("broken.wav", "RIFF\x10\0\0\0WAVEjunk that is no sound at all")},
        {"empty", scratchDir().write("empty.ogg", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool onWorker : {true, false}) {
            SCOPED_TRACE(onWorker ? "on the worker" : "on the caller's thread");
            SoundBank bank;
            if (onWorker) bank.start();
            bank.load(SoundId::Gush, kAssets + "gush.wav");
            bank.load(SoundId::Click, c.path);  // the broken one between two good ones
            bank.load(SoundId::Music, kAssets + "vezorezove.ogg");
            ASSERT_NE(bank.buffer(SoundId::Click), nullptr);
            EXPECT_EQ(bank.buffer(SoundId::Click)->getSampleCount(), 0u);
            ASSERT_NE(bank.sound(SoundId::Click), nullptr);
            bank.sound(SoundId::Click)->play();  // silence, and no crash
            EXPECT_GT(bank.buffer(SoundId::Gush)->getSampleCount(), 0u);
            EXPECT_GT(bank.buffer(SoundId::Music)->getSampleCount(), 0u);
            // A sound never loaded does not exist.
            EXPECT_EQ(bank.sound(SoundId::Ding), nullptr);
            EXPECT_EQ(bank.buffer(SoundId::Ding), nullptr);
        }
    }
}

TEST(SoundBank, GoingAwayWhileDecodingWaitsForTheWorker) {
    // A game closed during the title: the platform goes while the music is still being
    // decoded. The worker must be done, and gone, before the buffers go: a worker left
    // running would go on decoding into freed buffers.
    const sf::SoundBuffer keepsTheDeviceOpen;  // the audio device's own threads stay throughout
    const int before = threadCount();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 3; ++i) {
        {
            SoundBank bank;
            bank.start();
            for (const ShippedSound& s : kShipped) bank.load(s.id, kAssets + s.file);
            EXPECT_EQ(threadCount(), before + 1) << "the worker decodes beside the game";
        }
        EXPECT_EQ(threadCount(), before) << "the bank went while its worker still ran";
    }
}

TEST(SfmlPlatformSounds, FirstUseWaitsForTheDecodedSound) {
    // The game asks about the music and plays it right after its start-up: it must find
    // the whole track there, not an empty buffer still being filled.
    SfmlPlatform platform;
    platform.startClock();
    for (const ShippedSound& s : kShipped) platform.loadSound(s.id, kAssets + s.file);
    // Before the game has asked anything of a sound, the music is stopped (asked without
    // waiting for the worker, as every title frame asks).
    EXPECT_EQ(platform.music(), SoundStatus::Stopped);
    platform.play(asking(SoundId::Music, SoundAction::LoopOn));
    platform.play(asking(SoundId::Music, SoundAction::Play));
    EXPECT_EQ(platform.music(), SoundStatus::Playing);
    platform.play(asking(SoundId::Music, SoundAction::Pause));
    EXPECT_EQ(platform.music(), SoundStatus::Paused);
    platform.play(asking(SoundId::Music, SoundAction::Play));
    EXPECT_EQ(platform.music(), SoundStatus::Playing) << "resumed";
    platform.play(asking(SoundId::Music, SoundAction::Stop));
    EXPECT_EQ(platform.music(), SoundStatus::Stopped);
}

}  // namespace
}  // namespace quill
