// WriteQueue.cpp — see WriteQueue.h.
#include "server/WriteQueue.h"

#include <vector>

namespace quill::server {

WriteQueue::WriteQueue(Database& db) : db_(db), thread_([this] { work(); }) {}

// Jobs already pushed are still written: the thread ends when it is told to stop and the queue is
// empty.
WriteQueue::~WriteQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    waiting_.notify_all();
    thread_.join();
}

void WriteQueue::push(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    waiting_.notify_one();
}

void WriteQueue::work() {
    std::optional<Database::Lease> connection;
    for (;;) {
        std::deque<Job> batch;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            waiting_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left
            // Takes what is waiting, up to the limit, into one commit; the rest stays in order for
            // the next round.
            while (!jobs_.empty() && batch.size() < kMostWritesACommit) {
                batch.push_back(std::move(jobs_.front()));
                jobs_.pop_front();
            }
        }
        try {
            // The connection is kept between batches and replaced once it is no longer healthy.
            if (connection && !(*connection)->healthy()) connection.reset();
            if (!connection) connection.emplace(db_.connect());
            commit(**connection, batch);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // Jobs get their answers after t.commit(), so when opening, writing or committing
            // fails, none has been told of success yet.
            for (Job& job : batch) job.failed(error);
        }
    }
}

void WriteQueue::commit(Connection& c, std::deque<Job>& batch) {
    std::vector<std::exception_ptr> errors(batch.size());
    WriteTransaction t(c);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // Lets one failed write be undone while its neighbours in the batch are kept. PostgreSQL
        // also refuses further statements after an error until such a rollback.
        c.script("SAVEPOINT one_write");
        try {
            batch[i].write(c);
            c.script("RELEASE SAVEPOINT one_write");
        } catch (...) {
            errors[i] = std::current_exception();
            try {
                // Rolling back to a savepoint leaves it in place, so it is released as well.
                c.script("ROLLBACK TO SAVEPOINT one_write; RELEASE SAVEPOINT one_write");
            } catch (...) {
                // The database ended the whole transaction (a full disk, say): every write
                // of it fails, with this one's error.
                std::rethrow_exception(errors[i]);
            }
        }
    }
    t.commit();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (errors[i])
            batch[i].failed(errors[i]);
        else
            batch[i].done();
    }
}

}  // namespace quill::server
