// VerifierPool.cpp — see VerifierPool.h.
#include "server/VerifierPool.h"

#include <sched.h>

#include <algorithm>

namespace quill::server {

// The fallback covers a failed affinity call; hardware_concurrency may return 0 when it cannot
// tell, hence the minimum of 1.
int availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// A negative `waiting` is made 0 before the cast, which would otherwise turn it into a huge limit.
VerifierPool::VerifierPool(int threads, int waiting) : waiting_(static_cast<std::size_t>(waiting < 0 ? 0 : waiting)) {
    for (int i = 0; i < (threads < 1 ? 1 : threads); ++i) threads_.emplace_back([this] { work(); });
}

VerifierPool::~VerifierPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so a thread between its check and its wait cannot miss the wake-up.
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
}

int VerifierPool::busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(line_.size()) + running_;
}

// With 4 threads and 8 waiting places, a job is refused while 12 are unfinished.
bool VerifierPool::enqueue(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // At most one job a verifier, and `waiting_` more in line.
        if (stopping_ || line_.size() + static_cast<std::size_t>(running_) >= threads_.size() + waiting_) return false;
        line_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void VerifierPool::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !line_.empty(); });
            if (line_.empty()) return;  // stopping, and nothing left
            job = std::move(line_.front());
            line_.pop_front();
            // Counted under the same lock that takes it from the line, so the job is not missing
            // from the sum in between.
            ++running_;
        }
        // Runs without the lock. What the submitted work throws is caught in submit and becomes
        // part of the answer.
        const std::function<void()> answer = job();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --running_;
        }
        answer();  // (only now: a caller who has its answer finds this verifier free)
    }
}

}  // namespace quill::server
