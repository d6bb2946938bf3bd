// PostgresDatabase.h — the shared store: PostgreSQL through libpq, for several server
// processes behind one load balancer. Each connection prepares each statement once;
// every session asks for synchronous commits (a write the server acknowledged is on the
// database's disk). A connection that breaks is dropped and the next one opened afresh;
// a database out of reach, out of room or in a lock is StoreError::Unavailable.
#pragma once

#include <string>

#include "server/Database.h"

namespace quill::server {

class PostgresDatabase : public Database {
public:
    // `url`: a libpq connection address, postgresql://[USER[:PASSWORD]@]HOST[:PORT]/DB?...
    PostgresDatabase(std::string url, int connections);

    const Dialect& dialect() const override;
    std::string describe() const override;

protected:
    std::unique_ptr<Connection> open() override;

private:
    std::string url_;
};

// The statement with its "?" numbered as PostgreSQL wants them ($1, $2, ...); a "?" inside
// a quoted string stays.
std::string numberedParameters(const std::string& sql);

}  // namespace quill::server
