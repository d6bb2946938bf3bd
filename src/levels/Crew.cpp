// Crew.cpp — the solver's helper threads, the hand-over of a batch to them, and how many
// threads pay.
#include "levels/Crew.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if QUILL_SOLVER_THREADS
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace quill::levels {

#if QUILL_SOLVER_THREADS
struct Crew::Helpers {
    static constexpr int kSpins = 4000;

    // The batch under way, in one word, so that a task is only ever taken from the batch
    // its taker was woken for: the batch's number (in the high 32 bits), its tasks and the
    // next task to take. A thread late from the batch before finds the number changed and
    // takes nothing.
    static std::uint64_t word(std::uint64_t batch, std::uint64_t tasks, std::uint64_t next) {
        return (batch & 0xffffffffu) << 32 | (tasks & 0xffffu) << 16 | (next & 0xffffu);
    }

    explicit Helpers(int count) {
        for (int i = 0; i < count; ++i) threads.emplace_back([this, i] { loop(i + 1); });
    }
    ~Helpers() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping.store(true);
        }
        wake.notify_all();
        for (auto& t : threads) t.join();
    }

    void share(int n, const std::function<void(int, int)>& task) {
        // The job and the tasks' count first, then the batch made known: no one takes a
        // task of it before.
        const std::uint64_t batch = ++batches;
        job = &task;
        left.store(n);
        under.store(word(batch, static_cast<std::uint64_t>(n), 0));
        {
            std::lock_guard<std::mutex> lock(mutex);
            generation.store(batch);
        }
        wake.notify_all();
        work(0, batch);
        for (int spin = 0; left.load() > 0; ++spin)
            if (spin > kSpins) std::this_thread::yield();
    }

    void work(int thread, std::uint64_t batch) {
        for (;;) {
            std::uint64_t w = under.load();
            std::uint64_t next = 0;
            do {
                next = w & 0xffffu;
                if (w >> 32 != (batch & 0xffffffffu) || next >= ((w >> 16) & 0xffffu)) return;
            } while (!under.compare_exchange_weak(w, w + 1));
            (*job)(thread, static_cast<int>(next));
            left.fetch_sub(1);
        }
    }

    void loop(int thread) {
        std::uint64_t seen = 0;
        for (;;) {
            bool fresh = false;
            for (int spin = 0; spin < kSpins && !(fresh = generation.load() != seen) && !stopping.load(); ++spin) {
            }
            if (!fresh) {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping.load() || generation.load() != seen; });
            }
            if (stopping.load()) return;
            seen = generation.load();
            work(thread, seen);
        }
    }

    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void(int, int)>* job = nullptr;
    std::atomic<std::uint64_t> under{0};   // word() of the batch under way
    std::atomic<int> left{0};              // its tasks not yet done
    std::uint64_t batches = 0;             // (counted by the calling thread)
    std::atomic<std::uint64_t> generation{0};
    std::atomic<bool> stopping{false};
};
#else
struct Crew::Helpers {};
#endif

Crew::Crew(int helpers) {
#if QUILL_SOLVER_THREADS
    if (helpers > 0) helpers_ = std::make_unique<Helpers>(helpers);
#else
    (void)helpers;
#endif
}

Crew::~Crew() = default;

void Crew::run(int n, const std::function<void(int, int)>& task) {
#if QUILL_SOLVER_THREADS
    if (helpers_ && n > 1) {
        helpers_->share(n, task);
        return;
    }
#endif
    for (int i = 0; i < n; ++i) task(0, i);
}

int threadsFor(int asked) {
#if QUILL_SOLVER_THREADS
    if (asked > 0) return std::min(asked, 64);
    const unsigned hardware = std::thread::hardware_concurrency();
    double load[1] = {0};
    if (hardware < 2 || getloadavg(load, 1) != 1) return 1;
    return load[0] < static_cast<double>(hardware) - 1 ? 2 : 1;
#else
    (void)asked;
    return 1;
#endif
}

}  // namespace quill::levels
