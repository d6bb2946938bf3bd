// Database.h — the SQL databases the server's store stands on (SQLite in the data folder,
// or PostgreSQL at an address), behind one small interface: a bounded pool of
// connections, each running prepared statements with positional parameters ("?") and
// giving rows of text. The store (Store.h) writes its SQL once for both; what differs
// between the two (the schema's few words, how a write transaction begins, how an error
// reads) lives in SqliteDatabase.cpp and PostgresDatabase.cpp.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace quill::server {

// What a failed statement means: Unavailable (the database is busy, locked, full or out
// of reach: the client may try again later, 503), Conflict (a row that must be unique
// already is: the store turns it into an answer) or Failed (anything else: 500, and the
// operator is told).
class StoreError : public std::runtime_error {
public:
    enum class Kind { Unavailable, Conflict, Failed };
    StoreError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

struct SqlRow {
    std::vector<std::optional<std::string>> columns;  // nothing for NULL

    const std::string& text(std::size_t i) const;  // "" for NULL
    std::int64_t integer(std::size_t i) const;     // 0 for NULL
    bool isNull(std::size_t i) const { return !columns.at(i); }
};
using SqlRows = std::vector<SqlRow>;

// The words of the schema that differ between the two databases.
struct Dialect {
    std::string idColumn;    // an integer key the database numbers itself
    std::string schemaLock;  // a statement that keeps two processes from making the schema at once
    std::string forUpdate;   // after a SELECT: the rows read are locked until the commit
};

// One connection: used by one thread at a time (Database::Lease).
class Connection {
public:
    virtual ~Connection() = default;
    // Runs one statement (prepared the first time this connection meets its text, then
    // kept) with `params` for its "?" in order. Throws StoreError.
    virtual SqlRows run(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    // Runs statements without parameters, separated by ';' (the schema).
    virtual void script(const std::string& sql) = 0;
    // A transaction that will write (WriteTransaction): begun, committed, rolled back.
    virtual void beginWrite() = 0;
    virtual void commitWrite() = 0;
    virtual void rollbackWrite() noexcept = 0;  // never throws: it runs on the way out of errors
    // False once the connection is broken for good (it is then not given out again).
    virtual bool healthy() const = 0;
};

class Database {
public:
    // A connection lent for the length of one store operation, and given back.
    class Lease {
    public:
        Lease(Database& db, std::unique_ptr<Connection> c) : db_(&db), c_(std::move(c)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (c_) db_->giveBack(std::move(c_));
        }
        Connection* operator->() const { return c_.get(); }
        Connection& operator*() const { return *c_; }

    private:
        Database* db_;
        std::unique_ptr<Connection> c_;
    };

    // `connections`: at most this many open at once; a caller waits for one beyond that.
    explicit Database(int connections) : limit_(connections < 1 ? 1 : connections) {}
    virtual ~Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A connection for one operation (opened when none is free). Throws StoreError
    // (Unavailable) when none can be opened or none comes free within a few seconds.
    Lease connect();
    virtual const Dialect& dialect() const = 0;
    // For the log: "SQLite in DIR" or "PostgreSQL at HOST/DB" (never a password).
    virtual std::string describe() const = 0;

protected:
    virtual std::unique_ptr<Connection> open() = 0;

private:
    void giveBack(std::unique_ptr<Connection> c);

    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;
    int limit_;
};

// A write transaction on one leased connection: begun here, committed by commit(), rolled
// back when it goes without one (an exception on the way).
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& c);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    Connection& c_;
    bool done_ = false;
};

// The database a server is told to use: "postgresql://..." (or "postgres://..."), or
// else SQLite in the folder `dataDir` (made when missing). Throws StoreError when it
// cannot be opened.
std::unique_ptr<Database> openDatabase(const std::string& url, const std::string& dataDir, int connections);

}  // namespace quill::server
