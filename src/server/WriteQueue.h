// WriteQueue.h — the store's writes, committed together: one thread of this process takes
// every write waiting (up to kMostWritesACommit), runs them in one transaction, each in a
// savepoint of its own (one that fails is undone alone and its caller told), commits once,
// and only then hands each caller its result. A commit waits for the disk (SQLite's
// synchronous=FULL, PostgreSQL's synchronous commit): this way one wait for the disk
// makes many writes durable, and no caller hears of a write before it is on the disk.
//
// Called by every write of the Store (Store.h); reads never come here.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "server/Database.h"

namespace quill::server {

constexpr std::size_t kMostWritesACommit = 128;

class WriteQueue {
public:
    explicit WriteQueue(Database& db);
    ~WriteQueue();  // writes the writes waiting, then stops
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Runs `write` in the next commit and gives back what it returned once that commit is
    // on the disk; what it threw (a StoreError: then nothing of it is kept), or why the
    // commit failed, is thrown here.
    template <class Write>
    auto run(Write write) -> decltype(write(std::declval<Connection&>())) {
        using Result = decltype(write(std::declval<Connection&>()));
        auto promise = std::make_shared<std::promise<Result>>();
        auto result = std::make_shared<std::optional<Result>>();
        auto future = promise->get_future();
        push(Job{[write = std::move(write), result](Connection& c) mutable { result->emplace(write(c)); },
                 [promise, result] { promise->set_value(std::move(**result)); },
                 [promise](std::exception_ptr e) { promise->set_exception(e); }});
        return future.get();
    }

private:
    struct Job {
        std::function<void(Connection&)> write;
        std::function<void()> done;
        std::function<void(std::exception_ptr)> failed;
    };
    void push(Job job);
    void work();
    void commit(Connection& c, std::deque<Job>& jobs);

    Database& db_;
    std::mutex mutex_;
    std::condition_variable waiting_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quill::server
