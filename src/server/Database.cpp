// Database.cpp — see Database.h: the pool of connections, write transactions, and which
// database an address names.
#include "server/Database.h"

#include <chrono>

#include "server/PostgresDatabase.h"
#include "server/SqliteDatabase.h"

namespace quill::server {

// How long a request waits for a free connection before it is told to try again.
constexpr auto kConnectionWait = std::chrono::seconds(5);

const std::string& SqlRow::text(std::size_t i) const {
    // One empty text for the whole program, so that a NULL can be returned by reference too. For
    // other columns the reference lasts no longer than the row.
    static const std::string none;
    const auto& c = columns.at(i);
    return c ? *c : none;
}

std::int64_t SqlRow::integer(std::size_t i) const {
    const auto& c = columns.at(i);
    if (!c || c->empty()) return 0;
    try {
        return std::stoll(*c);
    } catch (const std::exception&) {
        throw StoreError(StoreError::Kind::Failed, "the database gave '" + *c + "' for a number");
    }
}

Database::Lease Database::connect() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Goes on with the lock held and either an idle connection or room for one more. With a limit
    // of 2, one lent and one still opening, a third caller waits here.
    if (!freed_.wait_for(lock, kConnectionWait, [&] { return !idle_.empty() || open_ < limit_; }))
        throw StoreError(StoreError::Kind::Unavailable, "every connection to the database is in use");
    if (!idle_.empty()) {
        std::unique_ptr<Connection> c = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(c));
    }
    ++open_;  // reserved while it opens, outside the lock
    lock.unlock();
    try {
        return Lease(*this, open());
    } catch (...) {
        // Hands the reserved place back and wakes a waiter; otherwise each failed open would
        // shrink the pool by one for good.
        lock.lock();
        --open_;
        freed_.notify_one();
        throw;
    }
}

void Database::giveBack(std::unique_ptr<Connection> c) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A broken connection is destroyed and its place freed. Either way one waiter can go on, with
    // this connection or by opening a new one.
    if (c->healthy())
        idle_.push_back(std::move(c));
    else
        --open_;
    freed_.notify_one();
}

WriteTransaction::WriteTransaction(Connection& c) : c_(c) { c_.beginWrite(); }

WriteTransaction::~WriteTransaction() {
    if (!done_) c_.rollbackWrite();
}

void WriteTransaction::commit() {
    c_.commitWrite();
    // Set only once the commit has returned: when commitWrite() throws, the destructor still rolls
    // back.
    done_ = true;
}

std::unique_ptr<Database> openDatabase(const std::string& url, const std::string& dataDir, int connections) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresDatabase>(url, connections);
    return std::make_unique<SqliteDatabase>(dataDir, connections);
}

}  // namespace quill::server
