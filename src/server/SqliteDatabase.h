// SqliteDatabase.h — the embedded store: one SQLite file in the server's data folder, in
// WAL mode with synchronous=FULL (a commit is on the disk before it returns, so a write
// the server acknowledged survives a kill or a power cut), a busy timeout, and one writer
// at a time in this process (others wait their turn here rather than in SQLite's retries).
// A busy, locked or full database is StoreError::Unavailable.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "server/Database.h"

namespace quill::server {

// How long a statement waits for a lock another connection or process holds.
constexpr std::chrono::milliseconds kSqliteBusyTimeout{2000};

class SqliteDatabase : public Database {
public:
    // The database file is DIR/quillibrant.sqlite; DIR is made when missing.
    SqliteDatabase(const std::string& dataDir, int connections);

    const Dialect& dialect() const override;
    std::string describe() const override;
    const std::string& path() const { return path_; }

    std::timed_mutex& writer() { return writer_; }

protected:
    std::unique_ptr<Connection> open() override;

private:
    std::string path_;
    std::timed_mutex writer_;
};

}  // namespace quill::server
