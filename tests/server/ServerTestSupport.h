// ServerTestSupport.h — what the server's C++ tests share: a store on either database
// (SQLite in a private folder, or a schema of its own in the PostgreSQL server that
// tests/server/postgres.sh started, whose address is in $QUILL_TEST_POSTGRES/url), kept
// across a reopen; and a run entry made in code.
#pragma once

#include <libpq-fe.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "TempDir.h"
#include "record/Sha256.h"
#include "server/PostgresDatabase.h"
#include "server/SqliteDatabase.h"
#include "server/Store.h"

namespace quill::servertest {

// The address of the tests' PostgreSQL database, or "" when none was started.
inline std::string postgresAddress() {
    const char* dir = std::getenv("QUILL_TEST_POSTGRES");
    if (!dir) return "";
    std::ifstream in(std::string(dir) + "/url");
    std::string url;
    std::getline(in, url);
    return url;
}

inline const char* const kNoPostgres =
    "no PostgreSQL server for the tests (ctest starts one with tests/server/postgres.sh, which needs Debian's "
    "postgresql; run by hand: QUILL_TEST_POSTGRES=DIR after 'postgres.sh start DIR')";

// A database for one test, that can be opened again on the same data.
class TestDatabase {
public:
    // `kind`: "SQLite" or "PostgreSQL".
    explicit TestDatabase(std::string kind) : kind_(std::move(kind)) {
        if (kind_ != "PostgreSQL") return;
        base_ = postgresAddress();
        if (base_.empty()) return;
        static std::atomic<int> counter{0};
        schema_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        exec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_);
    }
    ~TestDatabase() {
        if (!schema_.empty()) exec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    }

    bool available() const { return kind_ != "PostgreSQL" || !base_.empty(); }
    // The --database address a server would be given ("" for SQLite in dataDir()).
    std::string address() const {
        return schema_.empty() ? "" : base_ + "&options=-csearch_path%3D" + schema_;
    }
    std::string dataDir() const { return (dir_.path() / "data").string(); }

    std::unique_ptr<server::Database> open(int connections = 8) const {
        if (kind_ == "PostgreSQL") return std::make_unique<server::PostgresDatabase>(address(), connections);
        return std::make_unique<server::SqliteDatabase>(dataDir(), connections);
    }
    std::unique_ptr<server::Store> store() const { return std::make_unique<server::Store>(open()); }

private:
    void exec(const std::string& sql) const {
        PGconn* c = PQconnectdb(base_.c_str());
        PQclear(PQexec(c, ("SET client_min_messages = warning; " + sql).c_str()));
        PQfinish(c);
    }

    std::string kind_, base_, schema_;
    testsupport::TempDir dir_;
};

// A run entry as the API makes one from a verified run.
inline server::RunEntry runEntry(std::int64_t levelSetId, std::int64_t playerId, std::int64_t frames,
                                 const std::string& link, std::int64_t sent = 1000, std::string assist = "") {
    server::RunEntry r;
    r.link = link;
    r.linkSha256 = sha256Hex(link);
    r.levelSetId = levelSetId;
    r.playerId = playerId;
    r.frames = frames;
    r.splits = {frames / 5, 2 * frames / 5, 3 * frames / 5, 4 * frames / 5, frames};
    r.assist = std::move(assist);
    r.sent = sent;
    return r;
}

}  // namespace quill::servertest
