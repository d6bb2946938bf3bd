// Crew.h — the solver's worker threads: a batch of tasks run on the calling thread and
// its helpers, where the build has threads (a build without them, WebAssembly in a
// worker, runs every task on the calling thread, to the same answer).
//
// Each task knows which thread (0 = the caller) runs it, so that it uses that thread's own
// Game. Which thread runs which task never matters: every task writes only its own
// results. A batch is a fraction of a millisecond of work, so the helpers watch for the
// next one for a short while before they sleep, and the caller waits for the last task
// the same way.
#pragma once

#include <functional>
#include <vector>

#if QUILL_SOLVER_THREADS
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#endif

namespace quill::levels {

class Crew {
public:
    explicit Crew(int helpers);
    ~Crew();
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    // Runs task(thread, i) for i = 0 .. n-1 and returns when all are done.
    template <typename Task>
    void run(int n, const Task& task) {
#if QUILL_SOLVER_THREADS
        if (!threads_.empty() && n > 1) {
            job_ = [&task](int thread, int i) { task(thread, i); };
            share(n);
            return;
        }
#endif
        for (int i = 0; i < n; ++i) task(0, i);
    }

private:
#if QUILL_SOLVER_THREADS
    static constexpr int kSpins = 4000;
    void share(int n);
    void work(int thread);
    void helperLoop(int thread);
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void(int, int)> job_;
    std::atomic<int> next_{0}, left_{0};
    int tasks_ = 0;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> stopping_{false};
#endif
};

// Threads that pay: `asked` when given (1 .. 64), else the second core only when the
// machine has one to spare (a batch is too little work to share a core with another
// program). Only the speed depends on it.
int threadsFor(int asked);

}  // namespace quill::levels
