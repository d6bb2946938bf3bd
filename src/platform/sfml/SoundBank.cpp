// SoundBank.cpp — decoding the game's sounds off the start-up's critical path.
#include "platform/sfml/SoundBank.h"

namespace quill {

void SoundBank::start() {
    if (worker_.joinable()) return;
    stopping_ = false;
    worker_ = std::thread([this] { work(); });
}

void SoundBank::load(SoundId id, const std::string& path) {
    if (!worker_.joinable()) {
        decode(id, path);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.emplace_back(id, path);
    }
    wake_.notify_one();
}

void SoundBank::finish() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void SoundBank::work() {
    // The audio device opens with the first buffer: do that now, while the game's thread
    // opens the window.
    bufferFor(SoundId::Music);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and every load asked for is done
        const auto [id, path] = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        decode(id, path);
        lock.lock();
    }
}

sf::SoundBuffer& SoundBank::bufferFor(SoundId id) {
    if (!musicBuffer_) {
        for (auto* b : {&musicBuffer_, &gushBuffer_, &springBuffer_, &clickBuffer_, &dingBuffer_})
            b->emplace();
    }
    switch (id) {
    case SoundId::Gush: return *gushBuffer_;
    case SoundId::Click: return *clickBuffer_;
    case SoundId::Spring: return *springBuffer_;
    case SoundId::Ding: return *dingBuffer_;
    case SoundId::Music: break;
    }
    return *musicBuffer_;
}

void SoundBank::decode(SoundId id, const std::string& path) {
    sf::SoundBuffer& b = bufferFor(id);
    b.loadFromFile(path);
    sf::Sound& s = sounds_[static_cast<std::size_t>(id)].emplace(b);
    s.setLoop(false);
    s.setPitch(1);
    s.setVolume(100);
    s.setPosition(0, 0, 0);
}

sf::Sound* SoundBank::sound(SoundId id) {
    finish();
    auto& s = sounds_[static_cast<std::size_t>(id)];
    return s ? &*s : nullptr;
}

const sf::SoundBuffer* SoundBank::buffer(SoundId id) {
    finish();
    return sounds_[static_cast<std::size_t>(id)] ? &bufferFor(id) : nullptr;
}

}  // namespace quill
