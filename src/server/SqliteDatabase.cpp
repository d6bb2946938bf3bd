// SqliteDatabase.cpp — see SqliteDatabase.h.
#include "server/SqliteDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <unordered_map>

namespace quill::server {
namespace {

// What an SQLite result code means to a client.
StoreError::Kind kindOf(int code) {
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_PROTOCOL: return StoreError::Kind::Unavailable;
    case SQLITE_CONSTRAINT:
        // Compares the full code, so it depends on the extended result codes the constructor
        // switches on. A duplicate key is a Conflict; another broken constraint, such as a foreign
        // key, is Failed.
        return code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY ? StoreError::Kind::Conflict
                                                                                         : StoreError::Kind::Failed;
    default: return StoreError::Kind::Failed;
    }
}

// One SQLite handle with its own cache of prepared statements. The handle is opened with NOMUTEX,
// so two threads must not use one connection at the same time. A write runs from beginWrite
// through run to commitWrite, or to rollbackWrite after a failure, and holds the database's writer
// mutex all that way. The reference to the database means it must outlive its connections.
class SqliteConnection : public Connection {
public:
    SqliteConnection(SqliteDatabase& db) : db_(db) {
        const int rc = sqlite3_open_v2(db.path().c_str(), &handle_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and has to be
            // closed; it is null only when memory for it ran out. The message is copied first
            // because closing the handle frees it.
            const std::string message = handle_ ? sqlite3_errmsg(handle_) : sqlite3_errstr(rc);
            sqlite3_close(handle_);
            handle_ = nullptr;
            throw StoreError(kindOf(rc), db.path() + ": cannot be opened (" + message + ")");
        }
        sqlite3_extended_result_codes(handle_, 1);
        // Set before the script below, because the switch to WAL can itself meet a lock.
        sqlite3_busy_timeout(handle_, static_cast<int>(kSqliteBusyTimeout.count()));
        try {
            // WAL: readers never wait for the writer. FULL: every commit is synced.
            script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON");
        } catch (...) {
            // A constructor that throws never reaches the destructor, so the handle is closed
            // here.
            sqlite3_close(handle_);
            throw;
        }
    }

    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // statements.
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(handle_);
    }

    // Binds the parameters, steps to the end and returns the whole result in memory, each value as
    // text or null, numbers included.
    SqlRows run(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* s = statement(sql);
        // Reset and unbound whatever happens, so that no read stays open.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{s};
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite counts parameters from 1, so `params[0]` goes to the first "?".
            const int at = static_cast<int>(i + 1);
            int rc = SQLITE_OK;
            if (const auto* n = std::get_if<std::int64_t>(&params[i]))
                rc = sqlite3_bind_int64(s, at, *n);
            else if (const auto* t = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text(s, at, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_null(s, at);
            if (rc != SQLITE_OK) fail(rc);
        }
        SqlRows rows;
        const int columns = sqlite3_column_count(s);
        for (;;) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(rc);
            SqlRow row;
            row.columns.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                // Asked before the text is fetched, because a conversion to text can leave the
                // column's type undefined.
                if (sqlite3_column_type(s, c) == SQLITE_NULL) {
                    row.columns.emplace_back();
                    continue;
                }
                // The text is fetched before its length, so that sqlite3_column_bytes counts the
                // converted text. Taking the length from SQLite also keeps zero bytes inside a
                // value.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                row.columns.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, c))));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void script(const std::string& sql) override {
        char* error = nullptr;
        const int rc = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            // Copied before sqlite3_free releases the buffer it points to.
            const std::string message = error ? error : sqlite3_errstr(rc);
            sqlite3_free(error);
            throw StoreError(kindOf(rc), "SQLite: " + message);
        }
    }

    void beginWrite() override {
        // One writer at a time in this process; another process's writer is waited for
        // by SQLite's busy timeout.
        if (!db_.writer().try_lock_for(kSqliteBusyTimeout))
            throw StoreError(StoreError::Kind::Unavailable, "SQLite: another write took too long");
        try {
            script("BEGIN IMMEDIATE");
        } catch (...) {
            // A beginWrite that throws leaves the mutex free, so neither commitWrite nor
            // rollbackWrite may follow it: they would unlock a mutex this thread does not hold.
            db_.writer().unlock();
            throw;
        }
    }

    void commitWrite() override {
        // A throw here skips the unlock below, so the mutex is still held when rollbackWrite runs
        // and is released there exactly once.
        script("COMMIT");  // on failure the transaction is still open: rollbackWrite ends it
        db_.writer().unlock();
    }

    // Autocommit is off only while a transaction is open, which is how an already ended one is
    // recognised. The mutex is released either way, so this must not be called after a commitWrite
    // that succeeded.
    void rollbackWrite() noexcept override {
        // (After a failed COMMIT SQLite may have rolled back already: nothing to do then.)
        if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
        db_.writer().unlock();
    }

    bool healthy() const override { return healthy_; }

private:
    // Prepares each SQL text once per connection and reuses it by exact text. The map owns the
    // statement; callers only borrow it. Values belong in parameters, since SQL with values
    // written into it would add an entry for each new text.
    sqlite3_stmt* statement(const std::string& sql) {
        const auto found = statements_.find(sql);
        if (found != statements_.end()) return found->second;
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(handle_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                          &s, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        statements_.emplace(sql, s);
        return s;
    }

    // Only a corrupt file or one that is not a database marks the connection unhealthy; after a
    // busy lock or a broken constraint it stays usable.
    [[noreturn]] void fail(int rc) {
        const int primary = rc & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) healthy_ = false;
        throw StoreError(kindOf(rc), std::string("SQLite: ") + sqlite3_errmsg(handle_));
    }

    SqliteDatabase& db_;
    sqlite3* handle_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    bool healthy_ = true;
};

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& dataDir, int connections) : Database(connections) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) throw StoreError(StoreError::Kind::Failed, dataDir + ": the data folder cannot be made (" + ec.message() + ")");
    // Has to be set before `connect()`, since a new connection reads `path()` when it opens the
    // file.
    path_ = (std::filesystem::path(dataDir) / "quillibrant.sqlite").string();
    connect();  // a file that cannot be opened is said now, not at the first request
}

const Dialect& SqliteDatabase::dialect() const {
    // (BEGIN IMMEDIATE locks the whole database for the writer.)
    static const Dialect d{"INTEGER PRIMARY KEY", "SELECT 1", ""};
    return d;
}

std::string SqliteDatabase::describe() const { return "SQLite in " + path_; }

std::unique_ptr<Connection> SqliteDatabase::open() { return std::make_unique<SqliteConnection>(*this); }

}  // namespace quill::server
