// VerifierPool.h — the threads that play runs again, and the bounded line of runs waiting
// for them. Playing a run costs milliseconds of a core (up to ~0.2 s for an hour-long
// one): the server does it here, on a fixed number of threads, never on the threads that
// answer requests, so that a flood of runs can only fill this line — reads go on being
// answered — and a run that finds the line full is told at once to come back (503).
//
// Called by the API for each run or clear run sent; the HTTP thread waits for its answer.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quill::server {

// The cores this process may run on (its CPU affinity; what `taskset` gives it), for the
// number of verifiers.
int availableCores();

class VerifierPool {
public:
    // `threads` verifiers (at least 1); at most `waiting` jobs in line besides those.
    VerifierPool(int threads, int waiting);
    ~VerifierPool();  // finishes the jobs in line, then stops
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Puts a job in line; nothing when the line is full. Its answer (or what it threw)
    // comes through the future once its verifier is free for the next job.
    template <class Job>
    auto submit(Job job) -> std::optional<std::future<decltype(job())>> {
        using Result = decltype(job());
        auto promise = std::make_shared<std::promise<Result>>();
        auto future = promise->get_future();
        const bool taken = enqueue([promise, job = std::move(job)]() mutable -> std::function<void()> {
            try {
                auto result = std::make_shared<Result>(job());
                return [promise, result] { promise->set_value(std::move(*result)); };
            } catch (...) {
                return [promise, error = std::current_exception()] { promise->set_exception(error); };
            }
        });
        if (!taken) return std::nullopt;
        return future;
    }

    int threads() const { return static_cast<int>(threads_.size()); }
    // Jobs in line or being played now.
    int busy() const;

private:
    // A job does its work and gives back how to hand over its answer.
    using Job = std::function<std::function<void()>()>;
    bool enqueue(Job job);
    void work();

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> line_;
    std::size_t waiting_;
    int running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace quill::server
