// PostgresDatabase.cpp — see PostgresDatabase.h.
#include "server/PostgresDatabase.h"

#include <libpq-fe.h>

#include <unordered_map>

namespace quill::server {
namespace {

// What a PostgreSQL error (its SQLSTATE) means to a client: a unique row that already is
// (23505); a connection lost, the server out of resources (a full disk is 53100),
// shutting down, a lock or serialization conflict: try again later.
StoreError::Kind kindOf(const std::string& state) {
    if (state == "23505") return StoreError::Kind::Conflict;
    // The first two characters are the error's class: 53100 gives "53", so Unavailable. An empty
    // state, from an error that carries none, matches nothing and ends as Failed.
    const std::string klass = state.substr(0, 2);
    if (klass == "08" || klass == "53" || klass == "57" || klass == "40" || state == "55P03")
        return StoreError::Kind::Unavailable;
    return StoreError::Kind::Failed;
}

// libpq's message, on one line.
std::string oneLine(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string message = conn_ ? oneLine(PQerrorMessage(conn_)) : "out of memory";
            // A constructor that throws never reaches its destructor, so the connection is
            // released here, after its message was copied, since the text belongs to it. PQfinish
            // takes a null pointer too.
            PQfinish(conn_);
            conn_ = nullptr;
            throw StoreError(StoreError::Kind::Unavailable, "PostgreSQL: cannot connect (" + message + ")");
        }
        // These settings belong to the session, so each new connection makes them again. With
        // synchronous_commit on, a COMMIT returns only once it is written to disk.
        script("SET synchronous_commit = on; SET client_encoding = 'UTF8'; SET client_min_messages = warning");
    }

    ~PostgresConnection() override { PQfinish(conn_); }

    SqlRows run(const std::string& sql, const std::vector<SqlValue>& params) override {
        const std::string& name = prepared(sql);
        // Holds the parameters' texts until the statement has run, because `values` only points
        // into them. It gets its full size at once, so no text moves after its pointer is taken.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        std::vector<int> lengths(params.size(), 0);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<std::int64_t>(&params[i]))
                texts[i] = std::to_string(*n);
            else if (const auto* t = std::get_if<std::string>(&params[i]))
                texts[i] = *t;
            else
                continue;  // NULL
            // Parameters go in text format, which libpq reads up to the first NUL whatever the
            // length given; the text would be cut short without a word.
            if (texts[i].find('\0') != std::string::npos)
                throw StoreError(StoreError::Kind::Failed, "PostgreSQL: a text holds a NUL character");
            values[i] = texts[i].c_str();
            lengths[i] = static_cast<int>(texts[i].size());
        }
        Result r(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                                nullptr, 0));
        // A SELECT gives TUPLES_OK, a statement without rows COMMAND_OK; the latter has no tuples,
        // so the loop below leaves `rows` empty.
        check(r.get(), PGRES_TUPLES_OK, PGRES_COMMAND_OK);
        SqlRows rows;
        const int count = PQntuples(r.get()), columns = PQnfields(r.get());
        rows.reserve(static_cast<std::size_t>(count));
        for (int t = 0; t < count; ++t) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                // Must be asked first: PQgetvalue gives an empty string for a NULL, which could
                // not be told from an empty text.
                if (PQgetisnull(r.get(), t, c))
                    row.columns.emplace_back();
                else
                    row.columns.emplace_back(std::string(PQgetvalue(r.get(), t, c),
                                                         static_cast<std::size_t>(PQgetlength(r.get(), t, c))));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void script(const std::string& sql) override {
        Result r(PQexec(conn_, sql.c_str()));
        check(r.get(), PGRES_COMMAND_OK, PGRES_TUPLES_OK);
    }

    void beginWrite() override { script("BEGIN"); }
    void commitWrite() override { script("COMMIT"); }
    void rollbackWrite() noexcept override {
        // On a lost connection there is nothing to send, as the server drops an unfinished
        // transaction itself. The result of ROLLBACK is not checked because this must not throw.
        if (PQstatus(conn_) != CONNECTION_OK) return;
        PQclear(PQexec(conn_, "ROLLBACK"));
    }

    bool healthy() const override { return PQstatus(conn_) == CONNECTION_OK; }

private:
    struct Result {
        explicit Result(PGresult* r) : r_(r) {}
        ~Result() { PQclear(r_); }
        PGresult* get() const { return r_; }
        PGresult* r_;
    };

    const std::string& prepared(const std::string& sql) {
        const auto found = names_.find(sql);
        if (found != names_.end()) return found->second;
        // Names are never removed, so the count gives a new one each time: "q0", "q1" and so on.
        // They belong to this connection's session, which is why each connection keeps its own
        // map.
        const std::string name = "q" + std::to_string(names_.size());
        Result r(PQprepare(conn_, name.c_str(), numberedParameters(sql).c_str(), 0, nullptr));
        check(r.get(), PGRES_COMMAND_OK, PGRES_COMMAND_OK);
        // Remembered only once the server has accepted it, so a statement that failed is prepared
        // anew next time. The reference stays valid as the map grows.
        return names_.emplace(sql, name).first->second;
    }

    void check(PGresult* r, ExecStatusType good, ExecStatusType alsoGood) {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == good || status == alsoGood) return;
        // Asked before the SQLSTATE, because a lost connection may leave none, and kindOf("")
        // would then make it Failed instead of Unavailable.
        if (PQstatus(conn_) != CONNECTION_OK)
            throw StoreError(StoreError::Kind::Unavailable, "PostgreSQL: the connection was lost (" +
                                                                oneLine(PQerrorMessage(conn_)) + ")");
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        // The primary message alone: its DETAIL may quote a row's values, which a log must not.
        const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const std::string message = oneLine(primary ? primary : PQerrorMessage(conn_));
        throw StoreError(kindOf(state ? state : ""), "PostgreSQL: " + message);
    }

    PGconn* conn_;
    std::unordered_map<std::string, std::string> names_;
};

}  // namespace

std::string numberedParameters(const std::string& sql) {
    std::string out;
    int n = 0;
    bool quoted = false;
    for (const char c : sql) {
        // A '?' inside a quoted text stays as it is: "a = ? AND b = '?' AND c = ?" becomes "a = $1
        // AND b = '?' AND c = $2". A doubled quote flips the flag twice and so changes nothing.
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted)
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

PostgresDatabase::PostgresDatabase(std::string url, int connections) : Database(connections), url_(std::move(url)) {
    // url_ must be set by now, since connect() calls open(), which reads it. The lease ends at
    // once, so the connection goes to the idle ones and serves the first request.
    connect();  // an address that cannot be reached is said now, not at the first request
}

const Dialect& PostgresDatabase::dialect() const {
    // The advisory lock lasts until its transaction ends, so it has to be taken inside one. Every
    // process must use the same number, or they would not keep each other out.
    static const Dialect d{"BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY", "SELECT pg_advisory_xact_lock(7215)",
                           " FOR UPDATE"};
    return d;
}

std::string PostgresDatabase::describe() const {
    // The address without its password.
    PQconninfoOption* options = PQconninfoParse(url_.c_str(), nullptr);
    std::string host, port, db;
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        // Parts the address does not give have no value here, as PQconninfoParse fills in no
        // defaults. An address it cannot parse gives a null list, and the loop is skipped.
        if (!o->val) continue;
        const std::string key = o->keyword;
        if (key == "host") host = o->val;
        if (key == "port") port = o->val;
        if (key == "dbname") db = o->val;
    }
    PQconninfoFree(options);
    // Host db1, port 5433 and database levels read "PostgreSQL at db1:5433/levels"; a missing port
    // leaves out its colon as well.
    return "PostgreSQL at " + (host.empty() ? std::string("localhost") : host) + (port.empty() ? "" : ":" + port) +
           "/" + db;
}

std::unique_ptr<Connection> PostgresDatabase::open() { return std::make_unique<PostgresConnection>(url_); }

}  // namespace quill::server
