// SoundBank.h — the game's five sound buffers and their sounds, decoded on a worker thread.
//
// Decoding the four effects and the whole music track (and opening the audio device,
// which the first buffer does) takes tens of milliseconds that the title screen would
// otherwise wait for. The worker starts with the start-up clock and takes the loads in
// the order the game asks for them; the game's thread carries on with the window, the
// sprite sheets and the first title frame. The first time the game plays, pauses,
// stops, loops or asks about a sound, it waits for the worker to finish all loads
// asked for so far, so every sound the game touches is exactly what a load on its own
// thread would have made: the same samples, and a missing or broken file still leaves
// that sound silent (SFML's own failure line on the standard error stream is all there
// is).
//
// The buffers are built together, in the game's order (music, gush, spring, click, ding),
// and each sound after its buffer, so the sounds go first and the buffers after them.
#pragma once

#include <SFML/Audio.hpp>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "game/Frame.h"

namespace quill {

class SoundBank {
public:
    SoundBank() = default;
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;
    ~SoundBank() { finish(); }

    // Starts the worker. Called once, as the start-up clock starts; loads asked for
    // before this (or after finish()) are done at once on the caller's thread.
    void start();
    // Asks for the whole file at `path` to be decoded into the buffer of `id`, and for
    // its sound to be made (no loop, pitch 1, volume 100).
    void load(SoundId id, const std::string& path);
    // Waits until every load asked for so far is done and ends the worker. Every use of
    // a sound comes after this (sound() calls it).
    void finish();

    // The sound of `id` once its loads are done, or nothing if it was never loaded.
    sf::Sound* sound(SoundId id);
    // The buffer of `id` once its loads are done, or nothing if no sound was loaded.
    const sf::SoundBuffer* buffer(SoundId id);

private:
    void work();
    void decode(SoundId id, const std::string& path);
    sf::SoundBuffer& bufferFor(SoundId id);

    // Buffers in the order the game builds them: music, gush, spring, click, ding.
    std::optional<sf::SoundBuffer> musicBuffer_, gushBuffer_, springBuffer_, clickBuffer_, dingBuffer_;
    // Sounds, indexed by SoundId: gush, click, spring, ding, music.
    std::array<std::optional<sf::Sound>, kSoundCount> sounds_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<SoundId, std::string>> queue_;  // loads not yet taken by the worker
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace quill
