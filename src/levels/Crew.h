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
#include <memory>

namespace quill::levels {

class Crew {
public:
    // A crew of the calling thread and `helpers` more (none where the build has no threads).
    explicit Crew(int helpers);
    ~Crew();
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    // Runs task(thread, i) for i = 0 .. n-1 (at most 65535) and returns when all are done.
    void run(int n, const std::function<void(int thread, int i)>& task);

private:
    struct Helpers;
    std::unique_ptr<Helpers> helpers_;
};

// Threads that pay: `asked` when given (1 .. 64), else the second core only when the
// machine has one to spare (a batch is too little work to share a core with another
// program). Only the speed depends on it.
int threadsFor(int asked);

}  // namespace quill::levels
