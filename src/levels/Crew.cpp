// Crew.cpp — the solver's helper threads and how many pay.
#include "levels/Crew.h"

#include <algorithm>
#include <cstdlib>

namespace quill::levels {

Crew::Crew(int helpers) {
#if QUILL_SOLVER_THREADS
    for (int i = 0; i < helpers; ++i) threads_.emplace_back([this, i] { helperLoop(i + 1); });
#else
    (void)helpers;
#endif
}

Crew::~Crew() {
#if QUILL_SOLVER_THREADS
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
#endif
}

#if QUILL_SOLVER_THREADS
void Crew::share(int n) {
    tasks_ = n;
    next_.store(0);
    left_.store(n);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generation_.fetch_add(1);
    }
    wake_.notify_all();
    work(0);
    for (int spin = 0; left_.load() > 0; ++spin)
        if (spin > kSpins) std::this_thread::yield();
}

void Crew::work(int thread) {
    for (int i = next_.fetch_add(1); i < tasks_; i = next_.fetch_add(1)) {
        job_(thread, i);
        left_.fetch_sub(1);
    }
}

void Crew::helperLoop(int thread) {
    std::uint64_t seen = 0;
    for (;;) {
        bool fresh = false;
        for (int spin = 0; spin < kSpins && !(fresh = generation_.load() != seen) && !stopping_.load(); ++spin) {
        }
        if (!fresh) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_.load() || generation_.load() != seen; });
        }
        if (stopping_.load()) return;
        seen = generation_.load();
        work(thread);
    }
}
#endif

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
