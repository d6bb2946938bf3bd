// Api.h — the community server's JSON API under /api/v1/ and its short level addresses
// (/l/ID), as plain requests and answers: the HTTP server (HttpServer.h) hands every
// request here, and the tests and the fuzz target call it directly.
//
//   POST  /api/v1/players                {"name"}                      201 {"name","secret"}
//   PATCH /api/v1/players                {"name","secret","newName"}   200 {"name"}
//   POST  /api/v1/levels                 {"title","maker","secret","levels","clear"}
//                                                                      201 {"id","sha256","address","clear"}
//   GET   /api/v1/levels?sort=new|plays|finishes|fastest&q=TEXT&limit=N&offset=N
//                                                                      200 {"levels":[...]}
//   GET   /api/v1/levels/ID              (ID a number, or "shipped")  200 {"id","title",...}
//   POST  /api/v1/levels/ID/plays        (no body)                     200 {"plays","counted"}
//   POST  /api/v1/levels/ID/runs         {"player","secret","run"}     201 {"id","rank","frames",...}
//   GET   /api/v1/levels/ID/runs?limit=N                               200 {"runs":[...],"assisted":[...]}
//   GET   /api/v1/runs/ID                                              200 {"id","run",...}
//   GET   /l/ID                          302 to the page playing those levels
//
// Every refusal is {"error": one sentence} with its status: 400 a malformed request, 401
// a wrong secret, 404 nothing there (or hidden), 405 a method the address does not take,
// 409 already there, 413 a body over 64 KB, 422 levels or a run that do not hold up, 429
// too many requests (with Retry-After), 503 the verifiers or the store too busy (with
// Retry-After). The manual's page (docs/server.md) shows an example of each.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/RateLimiter.h"
#include "server/Store.h"
#include "server/VerifierPool.h"
#include "world/LevelFile.h"

namespace quill::server {

// The largest request body the server reads.
constexpr std::size_t kMaxBodyBytes = 64 * 1024;

struct Request {
    std::string method;  // "GET", "POST", ... ("HEAD" is answered as "GET")
    std::string path;    // decoded, without the query
    std::map<std::string, std::string> query;  // decoded
    std::string body;
    std::string client;  // the client's address (HttpServer: the socket's, or the proxy's word)
};

struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
};

struct ApiLimits {
    double readsPerSecond = 100;  // API reads a client address may make (0: no limit)
    double writesPerMinute = 60;  // requests that write, a client address (0: no limit)
    double runsPerMinute = 20;    // runs and publications, a player (0: no limit)
    // How long the answer to a read is given again to the same read. A write through this
    // process forgets them all at once; a write by another process sharing the store (a
    // server on the same PostgreSQL, the --hide command) shows within this time.
    double answersKeptSeconds = 1;
};

// The clocks the API reads: a steady one for rate limits, the calendar for what it keeps.
struct ApiClock {
    std::function<double()> steadySeconds;
    std::function<std::int64_t()> unixSeconds;
};
ApiClock systemClock();

class Api {
public:
    // `shipped`: the game's own levels (their set is made in the store when new).
    Api(Store& store, VerifierPool& verifiers, const LevelNumbers& shipped, ApiLimits limits,
        ApiClock clock = systemClock());
    ~Api();

    // True for the paths this answers (/api/... and /l/...); the rest are the page's.
    static bool answers(const std::string& path);
    // Answers one request; never throws (a store that fails is a 503 or a 500, logged
    // through `log`).
    Response handle(const Request& request) const;

    // Where failures the operator should know about go (one line each; never a secret).
    std::function<void(const std::string&)> log;

private:
    class Answers;
    Response route(const Request& request) const;
    Response dispatch(const Request& request, const std::string& method) const;
    Response addPlayer(const Request& r) const;
    Response renamePlayer(const Request& r) const;
    Response publish(const Request& r) const;
    Response listLevels(const Request& r) const;
    Response levelSet(const LevelSet& set) const;
    Response countPlay(const Request& r, const LevelSet& set) const;
    Response sendRun(const Request& r, const LevelSet& set) const;
    Response leaderboard(const Request& r, const LevelSet& set) const;
    Response run(const std::string& id) const;
    Response shortAddress(const std::string& id) const;

    // A run played again on `levels` by a verifier, as the store keeps it (and the
    // verifier's words in `verdict`); a refusal else (503: no verifier free; 422: not the
    // whole game, its words after `refusal`).
    RunEntry playedAgain(const std::string& link, const LevelNumbers& levels, const Player& p,
                         const std::string& refusal, std::string* verdict = nullptr) const;
    LevelSet visibleSet(const std::string& id) const;  // throws a 404 Refusal
    Player signedIn(const std::string& name, const std::string& secret) const;
    void limitPlayer(const Player& p) const;
    std::string publicId(std::int64_t levelSetId) const;  // "shipped" or the number

    Store& store_;
    VerifierPool& verifiers_;
    ApiClock clock_;
    std::int64_t shippedId_ = 0;
    std::string shippedSha256_;  // the game's own levels, for the verifier's words
    std::unique_ptr<RateLimiter> reads_, writes_, players_;
    double answersKeptSeconds_;
    std::unique_ptr<Answers> answers_;
};

}  // namespace quill::server
