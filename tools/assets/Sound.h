// Sound.h — the four sound effects (WAV) and the music track (Ogg Vorbis), synthesised.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillassets {

struct SoundLength {
    std::string file;
    std::size_t samples;  // mono samples
    unsigned sampleRate;
};

struct SoundReport {
    std::vector<SoundLength> lengths;
};

// Writes gush.wav, click.wav, spring.wav, ding.wav and vezorezove.ogg into `folder`;
// fills `report` with each file's length. False when a file cannot be written.
bool writeSounds(const std::string& folder, SoundReport& report);

}  // namespace quillassets
