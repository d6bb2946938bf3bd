// Api.cpp — see Api.h.
#include "server/Api.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "levels/LevelCheck.h"
#include "links/LevelLink.h"
#include "record/Recorder.h"
#include "record/Sha256.h"
#include "server/RunReplay.h"
#include "server/Secrets.h"

namespace quill::server {

using nlohmann::json;

namespace {

// A request refused: its status, its one sentence, and what else the answer says.
struct Refusal {
    int status;
    std::string error;
    // Fields that go into the answer's JSON beside `error`. `handle` writes `error` last, so a key
    // of that name in here would be overwritten.
    json extra = json::object();
    std::vector<std::pair<std::string, std::string>> headers = {};
};

// The name's limit counts bytes, which for the ASCII that `properName` demands are the same as
// characters; the title's and the query's limits count code points. The refusal sentences further
// down spell these and the list limits out as digits, so a number changed here must be changed
// there too.
constexpr std::size_t kMaxNameLength = 24;
constexpr std::size_t kMaxTitleLength = 60;
constexpr std::size_t kMaxQueryLength = 60;
constexpr int kMaxJsonDepth = 8;
constexpr int kListDefault = 30, kListMost = 100, kListFurthest = 10000;
constexpr int kBoardDefault = 100, kBoardMost = 1000;
constexpr int kBusyRetrySeconds = 2;      // Retry-After when the verifiers' line is full
constexpr int kStoreRetrySeconds = 5;     // and when the store is busy or full
constexpr double kFramesPerSecond = 120;

// JSON as the server writes it: never a raw '<', '>' or '&', so that no answer reads as
// markup even to a client that sniffs.
std::string jsonText(const json& j) {
    // With the `replace` handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
    // handler would throw, and the whole answer would become a 500.
    const std::string raw = j.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string out;
    out.reserve(raw.size());
    for (const char c : raw) {
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        else
            out += c;
    }
    return out;
}

Response answer(int status, const json& j) {
    Response r;
    r.status = status;
    r.body = jsonText(j);
    return r;
}

// The time is given in UTC, as the closing Z says: 0 becomes 1970-01-01T00:00:00Z. `gmtime_r`
// fills the caller's own `tm`, so requests answered on several threads do not share a buffer.
std::string isoTime(std::int64_t unix) {
    const std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

double secondsOf(std::int64_t frames) { return std::round(static_cast<double>(frames) * 100 / kFramesPerSecond) / 100; }

// How deep a JSON text nests (strings skipped), read before it is parsed: the parser's
// values are freed recursively, and 64 KB of '[' would be 65536 levels.
int nesting(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so that an escaped quote does not end the
            // string and brackets later in the string are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The depth is raised before it is compared, so a lone `[]` counts as 1 and
            // `{"a":[1]}` as 2.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // An unmatched closer can take the depth below zero and make later brackets count for
            // less. The parser stops with an error no later than that closer, so it builds nothing
            // from what follows.
            --depth;
        }
    }
    return deepest;
}

// The code points of UTF-8 text the JSON parser has already checked.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The first byte tells how many bytes the character takes, and the mask on the next line
        // keeps its payload bits. For the bytes C3 A9 the length is 2, C3 & 1F is 3, and 3 << 6 |
        // 29 (hex) gives E9, the letter é.
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t p = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        // The second condition ends the loop at the end of the text, so a character cut short
        // there is not read past it.
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
            p = p << 6 | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        points.push_back(p);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// Characters a title may not hold: controls, line and paragraph separators, and the
// marks that turn the direction of text (a title could otherwise show another's words).
bool unshowable(char32_t p) {
    return p < 0x20 || (p >= 0x7F && p <= 0x9F) || p == 0x2028 || p == 0x2029 || p == 0x200E || p == 0x200F ||
           (p >= 0x202A && p <= 0x202E) || (p >= 0x2066 && p <= 0x2069) || p == 0xFEFF;
}

bool properName(const std::string& name) {
    // The test for an empty name must come first, since `front` and `back` are undefined on an
    // empty string.
    if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' || name.back() == ' ') return false;
    // A byte of 0x80 or more is refused whether `char` is signed or not: it is either negative,
    // and so below 0x20, or above 0x7E.
    for (const char c : name)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Length is measured in code points, so 60 accented letters pass although they take 120 bytes. At
// the ends only the plain space is refused.
bool properTitle(const std::string& title) {
    const std::vector<char32_t> points = codePoints(title);
    if (points.empty() || points.size() > kMaxTitleLength || points.front() == ' ' || points.back() == ' ') return false;
    for (const char32_t p : points)
        if (unshowable(p)) return false;
    return true;
}

const char* const kNameRule =
    "A name is 1 to 24 printable ASCII characters (letters, digits, spaces, punctuation), with no space at either end.";
const char* const kTitleRule =
    "A title is 1 to 60 characters, none of them a control character, with no space at either end.";

// A whole number from a query, within [low, high].
std::optional<int> wholeNumber(const std::string& text, int low, int high) {
    // Six digits at most keep `n` to 999999, so the sum below cannot overflow an int. Signs are
    // refused by the digit test, while leading zeros are accepted: "007" is 7.
    if (text.empty() || text.size() > 6) return std::nullopt;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return std::nullopt;
    return n;
}

// A number the store gave a row, as a text in an address ("12"); 0 for none.
std::optional<std::int64_t> rowNumber(const std::string& text) {
    // Refusing a leading zero rules out 0 itself and leaves each row a single spelling. Fifteen
    // digits stay below 10^15, well inside 64 bits, so the sum needs no overflow check.
    if (text.empty() || text.size() > 15 || text[0] == '0') return std::nullopt;
    std::int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// An ID from a request as an answer may name it: a number or "shipped"; anything else
// is not repeated back.
std::string named(const std::string& what, const std::string& id) {
    // The result is made to follow "There is no": "12" gives "There is no level set 12", and any
    // other text gives "There is no such level set".
    const bool plain = id == "shipped" || (!id.empty() && id.size() <= 20 &&
                                           id.find_first_not_of("0123456789") == std::string::npos);
    return plain ? what + " " + id : "such " + what;
}

// A client's key for its rate limits: its address, an IPv6 one by its /64 (what one
// household or server is given).
std::string clientKey(const std::string& address) {
    unsigned char bytes[16];
    // An address without a colon, or one that `inet_pton` cannot read as IPv6, is its own key.
    // Otherwise the last eight bytes are cleared, so that addresses with the same first 64 bits
    // draw on one allowance.
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), bytes) != 1) return address;
    std::fill(bytes + 8, bytes + 16, 0);
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, bytes, text, sizeof text) ? std::string(text) + "/64" : address;
}

// The levels' problems in one sentence: how many, and the first.
std::string problemsSentence(const std::vector<levels::Problem>& problems) {
    // `problems` must not be empty; `publish` calls this only after testing that.
    const levels::Problem& p = problems.front();
    return "The levels have " + std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") +
           (problems.size() == 1 ? ": " : ", the first: ") + "line " + std::to_string(p.line) + ", column " +
           std::to_string(p.column) + ": " + p.message + ".";
}

}  // namespace

// The answers to reads, each given again for a while (ApiLimits::answersKeptSeconds).
class Api::Answers {
public:
    std::shared_ptr<const Response> find(const std::string& key, double now) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = kept_.find(key);
        // An entry past its time counts as missing but stays in the map until `keep` replaces it
        // or the map is cleared.
        if (found == kept_.end() || found->second.first < now) return nullptr;
        // Handing out a shared pointer keeps the answer alive for the caller, who copies it after
        // the lock is released, even if `forget` empties the map meanwhile.
        return found->second.second;
    }
    void keep(const std::string& key, const Response& r, double until) {
        // The response is copied before the lock is taken, so that other requests do not wait for
        // the copying of a large body.
        auto answer = std::make_shared<const Response>(r);
        std::lock_guard<std::mutex> lock(mutex_);
        // The map's size is bounded by dropping everything once it holds 4096 entries. That costs
        // only some repeated reads of the store, as each answer can be made again.
        if (kept_.size() >= kMostKept) kept_.clear();
        kept_[key] = {until, std::move(answer)};
    }
    void forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        kept_.clear();
    }

private:
    static constexpr std::size_t kMostKept = 4096;
    std::mutex mutex_;
    std::unordered_map<std::string, std::pair<double, std::shared_ptr<const Response>>> kept_;
};

// Two clocks are needed: the steady one, which does not jump when the system's time is set,
// measures rate limits and how long answers are kept, and the Unix one gives the dates that are
// stored.
ApiClock systemClock() {
    return ApiClock{
        [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        },
        [] { return static_cast<std::int64_t>(std::time(nullptr)); }};
}

Api::Api(Store& store, VerifierPool& verifiers, const LevelNumbers& shipped, ApiLimits limits, ApiClock clock)
    : store_(store), verifiers_(verifiers), clock_(std::move(clock)),
      reads_(std::make_unique<RateLimiter>(limits.readsPerSecond, limits.readsPerSecond * 2)),
      writes_(std::make_unique<RateLimiter>(limits.writesPerMinute / 60, limits.writesPerMinute)),
      players_(std::make_unique<RateLimiter>(limits.runsPerMinute / 60, limits.runsPerMinute)),
      answersKeptSeconds_(limits.answersKeptSeconds), answers_(std::make_unique<Answers>()) {
    // The shipped levels are entered in the store by their hash, and the ID of their row is
    // remembered. `publicId` and `visibleSet` compare against it, so this must be done before any
    // request is handled.
    shippedSha256_ = levelsSha256(shipped);
    shippedId_ = store_.shippedLevels(shippedSha256_, levelLink(shipped).value_or(""), clock_.unixSeconds()).id;
}

Api::~Api() = default;

bool Api::answers(const std::string& path) {
    // `rfind` with position 0 tests only the start of the path. The slash in the prefixes matters:
    // "/api/v1" is the API's, but "/apiary" is not.
    return path == "/api" || path.rfind("/api/", 0) == 0 || path.rfind("/l/", 0) == 0;
}

Response Api::handle(const Request& request) const {
    try {
        // A refusal may be thrown at any depth below this call and becomes its answer here.
        // `Refusal` is not a std::exception, so without its own handler it would leave `handle`
        // uncaught.
        return route(request);
    } catch (const Refusal& r) {
        json j = r.extra;
        j["error"] = r.error;
        Response out = answer(r.status, j);
        out.headers = r.headers;
        return out;
    } catch (const StoreError& e) {
        // The details of a failure go only to the log, when one is set; the client is given a
        // fixed sentence.
        if (log) log(request.method + " " + request.path + ": " + e.what());
        if (e.kind() == StoreError::Kind::Unavailable) {
            Response out = answer(503, {{"error", "The server's store is busy or full; try again later."}});
            out.headers.emplace_back("Retry-After", std::to_string(kStoreRetrySeconds));
            return out;
        }
        return answer(500, {{"error", "The server failed to answer; its operator has been told."}});
    } catch (const std::exception& e) {
        if (log) log(request.method + " " + request.path + ": " + e.what());
        return answer(500, {{"error", "The server failed to answer; its operator has been told."}});
    }
}

Response Api::route(const Request& request) const {
    // HEAD is treated as GET from here on, so it draws on the read allowance and may be given a
    // kept answer.
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    const bool reading = method == "GET";
    // The allowance is charged before anything else is looked at, so requests that are refused
    // later, or answered from the kept answers, count as well.
    const int wait = (reading ? reads_ : writes_)->take(clientKey(request.client), clock_.steadySeconds());
    if (wait > 0)
        throw Refusal{429, "Too many requests from this address; try again in " + std::to_string(wait) + " s.",
                      json::object(), {{"Retry-After", std::to_string(wait)}}};
    if (request.body.size() > kMaxBodyBytes) throw Refusal{413, "The request's body is larger than 64 KB."};

    // A read's answer may be one given a moment ago; a write forgets them (a play, which
    // changes only a count, excepted).
    const bool kept = reading && answersKeptSeconds_ > 0 && request.path.rfind("/api/v1/", 0) == 0;
    std::string key;
    if (kept) {
        // The key holds the path and every query pair, so lists that differ only in, say, `offset`
        // are kept apart. Parameters that no route reads also make a separate entry.
        key = request.path;
        for (const auto& [name, value] : request.query) key += "\n" + name + "=" + value;
        if (const auto answer = answers_->find(key, clock_.steadySeconds())) return *answer;
    }
    const Response answer = dispatch(request, method);
    // Refusals are thrown and so never reach this line: a 404 is worked out anew each time, and a
    // level set published a moment later is found at once.
    if (kept && answer.status == 200) answers_->keep(key, answer, clock_.steadySeconds() + answersKeptSeconds_);
    // The length is tested first because the subtraction is unsigned and would wrap round on a
    // shorter path.
    const bool play = request.path.size() > 6 && request.path.compare(request.path.size() - 6, 6, "/plays") == 0;
    if (!reading && answer.status < 300 && !play) answers_->forget();
    return answer;
}

Response Api::dispatch(const Request& request, const std::string& method) const {
    const bool reading = method == "GET";
    // The path's parts after the first '/'.
    std::vector<std::string> parts;
    // "/api/v1/levels/12" gives "api", "v1", "levels" and "12". The `<=` lets a trailing slash
    // yield an empty last part, so "/api/v1/levels/" is taken as a level set with an empty ID and
    // ends in a 404, not in the list.
    for (std::size_t at = 1; at <= request.path.size();) {
        const std::size_t end = std::min(request.path.find('/', at), request.path.size());
        parts.push_back(request.path.substr(at, end - at));
        at = end + 1;
    }
    // A route's address, as the manual writes it, and the methods it takes.
    const auto only = [&](const char* route, std::string allowed) {
        std::string words = allowed;
        if (const std::size_t comma = words.rfind(", "); comma != std::string::npos) words.replace(comma, 2, " or ");
        throw Refusal{405, std::string(route) + " takes " + words + ".", json::object(), {{"Allow", allowed}}};
    };
    if (parts.size() == 2 && parts[0] == "l") {
        if (!reading) only("/l/ID", "GET");
        return shortAddress(parts[1]);
    }
    if (parts.size() >= 3 && parts[0] == "api" && parts[1] == "v1") {
        const std::string& what = parts[2];
        if (what == "players" && parts.size() == 3) {
            if (method == "POST") return addPlayer(request);
            if (method == "PATCH") return renamePlayer(request);
            only("/api/v1/players", "POST, PATCH");
        }
        if (what == "levels" && parts.size() == 3) {
            if (method == "POST") return publish(request);
            if (reading) return listLevels(request);
            only("/api/v1/levels", "GET, POST");
        }
        if (what == "levels" && parts.size() == 4) {
            if (!reading) only("/api/v1/levels/ID", "GET");
            return levelSet(visibleSet(parts[3]));
        }
        if (what == "levels" && parts.size() == 5 && parts[4] == "runs") {
            // `visibleSet` runs before the handler is entered, so an unknown or hidden set is a
            // 404 whatever the body holds.
            if (method == "POST") return sendRun(request, visibleSet(parts[3]));
            if (reading) return leaderboard(request, visibleSet(parts[3]));
            only("/api/v1/levels/ID/runs", "GET, POST");
        }
        if (what == "levels" && parts.size() == 5 && parts[4] == "plays") {
            if (method != "POST") only("/api/v1/levels/ID/plays", "POST");
            return countPlay(request, visibleSet(parts[3]));
        }
        if (what == "runs" && parts.size() == 4) {
            if (!reading) only("/api/v1/runs/ID", "GET");
            return run(parts[3]);
        }
    }
    throw Refusal{404, "There is nothing at this address (the API is under /api/v1/; see docs/server.md)."};
}

namespace {

// A request's body: a JSON object, not nested too deep.
json objectBody(const Request& r) {
    if (nesting(r.body) > kMaxJsonDepth)
        throw Refusal{400, "The request's body nests deeper than " + std::to_string(kMaxJsonDepth) + " levels."};
    // Parsing without exceptions gives a discarded value for bad JSON. A parser's exception would
    // reach `handle` as a general failure and blame the server with a 500 for the client's
    // mistake.
    const json j = json::parse(r.body, nullptr, false);
    if (j.is_discarded()) throw Refusal{400, "The request's body is not JSON."};
    if (!j.is_object()) throw Refusal{400, "The request's body is not a JSON object."};
    return j;
}

// A field that is missing, null or of another type gets the same 400. An empty text passes, so
// each caller must check the content itself.
std::string textField(const json& body, const char* name) {
    const auto found = body.find(name);
    if (found == body.end() || !found->is_string())
        throw Refusal{400, std::string("The request needs \"") + name + "\" as a text."};
    return found->get<std::string>();
}

}  // namespace

Player Api::signedIn(const std::string& name, const std::string& secret) const {
    const std::optional<Player> p = store_.player(name);
    // (The hash is compared even for a name no one has, so that both take as long.)
    const bool right = sameSecretHash(secretHash(secret), p ? p->secretSha256 : std::string(64, '0'));
    // `p` is tested besides the hash, so a missing name is refused whatever the comparison gave.
    // Both failures share one answer.
    if (!p || !right) throw Refusal{401, "The name or its secret is wrong."};
    return *p;
}

void Api::limitPlayer(const Player& p) const {
    // The key is the player's ID, so a change of name does not bring a fresh allowance. `publish`
    // and `sendRun` draw on the same one, as both put work on the verifiers.
    const int wait = players_->take("player " + std::to_string(p.id), clock_.steadySeconds());
    if (wait > 0)
        throw Refusal{429, "Too many runs and levels from this player; try again in " + std::to_string(wait) + " s.",
                      json::object(), {{"Retry-After", std::to_string(wait)}}};
}

std::string Api::publicId(std::int64_t levelSetId) const {
    return levelSetId == shippedId_ ? "shipped" : std::to_string(levelSetId);
}

LevelSet Api::visibleSet(const std::string& id) const {
    // The current shipped set answers both to "shipped" and to its own number. A text that is
    // neither leaves `n` empty, and the store is not asked.
    const std::optional<std::int64_t> n = id == "shipped" ? std::optional<std::int64_t>(shippedId_) : rowNumber(id);
    std::optional<LevelSet> set;
    if (n) set = store_.levelSet(*n);
    // (A shipped set of an older version of the game is not addressed by its number.)
    if (!set || set->hidden || (set->shipped && set->id != shippedId_))
        throw Refusal{404, "There is no " + named("level set", id) + "."};
    return *set;
}

RunEntry Api::playedAgain(const std::string& link, const LevelNumbers& levels, const Player& p,
                          const std::string& refusal, std::string* verdict) const {
    // The job captures copies of the link, the levels and the hash, so it does not depend on this
    // request's variables while it waits its turn or runs.
    auto pending = verifiers_.submit([link, levels, shipped = shippedSha256_] { return replayRun(link, levels, shipped); });
    if (!pending)
        throw Refusal{503, "The server is busy checking other runs; try again in a moment.", json::object(),
                      {{"Retry-After", std::to_string(kBusyRetrySeconds)}}};
    // Blocks this request until a verifier has played the run through.
    const RunReplay replay = pending->get();
    // A run that replays correctly but does not cover the whole game is refused too. `refusal` is
    // put before the verifier's words, to say which run is meant.
    if (replay.outcome != RunReplay::Outcome::Verified || !replay.wholeGame) throw Refusal{422, refusal + replay.words};
    RunEntry run;
    // The link and its hash come from the replay, not from the client's text, so that one run
    // written in two ways is stored under one hash. The level set's ID is left for the caller to
    // fill in.
    run.link = replay.link;
    run.linkSha256 = sha256Hex(replay.link);
    run.playerId = p.id;
    run.player = p.name;
    run.frames = replay.frames;
    run.splits = replay.splits;
    run.assist = replay.assist;
    run.sent = clock_.unixSeconds();
    if (verdict) *verdict = replay.words;
    return run;
}

Response Api::addPlayer(const Request& r) const {
    const json body = objectBody(r);
    const std::string name = textField(body, "name");
    if (!properName(name)) throw Refusal{400, kNameRule};
    // The store is given only the hash, so this answer is where the player gets the secret; it
    // cannot be read back later.
    const std::string secret = newSecret();
    // There is no separate lookup beforehand: the store's own refusal decides, also between two
    // requests for one name at the same moment.
    if (!store_.addPlayer(name, secretHash(secret), clock_.unixSeconds()))
        throw Refusal{409, "The name \"" + name + "\" is taken (names are compared without case)."};
    return answer(201, {{"name", name}, {"secret", secret}});
}

Response Api::renamePlayer(const Request& r) const {
    const json body = objectBody(r);
    const std::string name = textField(body, "name");
    const std::string secret = textField(body, "secret");
    const std::string newName = textField(body, "newName");
    if (!properName(newName)) throw Refusal{400, kNameRule};
    // The rename goes by the ID of the player who signed in, so the old name serves only to find
    // and prove the account.
    const Player p = signedIn(name, secret);
    if (!store_.renamePlayer(p.id, newName))
        throw Refusal{409, "The name \"" + newName + "\" is taken (names are compared without case)."};
    return answer(200, {{"name", newName}});
}

Response Api::publish(const Request& r) const {
    const json body = objectBody(r);
    const std::string title = textField(body, "title");
    const std::string maker = textField(body, "maker");
    const std::string secret = textField(body, "secret");
    const std::string link = textField(body, "levels");
    const std::string clear = textField(body, "clear");
    if (!properTitle(title)) throw Refusal{400, kTitleRule};
    // The checks run from cheap to dear: the title, the sign-in, the player's allowance, the
    // levels, a search for duplicates, and only then the replay, which occupies a verifier.
    const Player p = signedIn(maker, secret);
    limitPlayer(p);

    std::string problem;
    const std::optional<LevelNumbers> numbers = readLevelLink(link, problem);
    if (!numbers) throw Refusal{422, "The levels cannot be read: " + problem + "."};
    // What is checked is text written afresh from the numbers, so the line and column in a problem
    // refer to that tidy text and not to anything the client typed.
    const levels::CheckResult check = levels::checkLevelText(tidyLevelText(*numbers), nullptr);
    if (!check.problems.empty()) throw Refusal{422, problemsSentence(check.problems)};
    const std::string sha = levelsSha256(*numbers);
    // Finding a duplicate here spares the verifiers a replay. It does not settle the matter, since
    // the same levels can be published by another request while the replay runs; `done.created`
    // below covers that case.
    if (const std::optional<LevelSet> before = store_.levelSetBySha(sha)) {
        if (before->shipped)
            throw Refusal{409, "These are the game's own levels: their leaderboard is /api/v1/levels/shipped.",
                          {{"id", "shipped"}, {"address", "/l/shipped"}}};
        if (before->hidden) throw Refusal{409, "These levels were published before, and are hidden."};
        throw Refusal{409, "These levels were published already, as level set " + std::to_string(before->id) + ".",
                      {{"id", std::to_string(before->id)}, {"address", "/l/" + std::to_string(before->id)}}};
    }

    const RunEntry run = playedAgain(clear, *numbers, p, "The clear run: ");
    LevelSet set;
    set.sha256 = sha;
    set.title = title;
    set.makerId = p.id;
    // The link is written anew from the numbers; the client's own text is stored only when
    // `levelLink` gives none.
    set.levelsLink = levelLink(*numbers).value_or(link);
    // The set takes the clear run's time, so the two carry the same date.
    set.published = run.sent;
    const Store::Publication done = store_.publish(set, run);
    const std::string id = std::to_string(done.set.id);
    if (!done.created)
        throw Refusal{409, "These levels were published already, as level set " + id + ".",
                      {{"id", id}, {"address", "/l/" + id}}};
    return answer(201, {{"id", id},
                        {"sha256", sha},
                        {"address", "/l/" + id},
                        {"clear", std::to_string(done.set.clearRunId.value_or(0))}});
}

namespace {

// The ID is passed in because the shipped set goes by a word, not by its number. A default
// `json()` is written as null: the shipped set has no maker, and a set without a best run has no
// `fastest`, which is in frames, not seconds.
json setSummary(const LevelSet& s, const std::string& id) {
    json j = {{"id", id},
              {"title", s.title},
              {"maker", s.shipped ? json() : json(s.maker)},
              {"sha256", s.sha256},
              {"published", isoTime(s.published)},
              {"plays", s.plays},
              {"finishes", s.finishes},
              {"fastest", s.bestFrames ? json(*s.bestFrames) : json()},
              {"address", "/l/" + id}};
    return j;
}

json runSummary(const RunEntry& run) {
    // IDs go out as text, so that a client holding numbers as doubles cannot round a large one.
    return {{"id", std::to_string(run.id)},
            {"player", run.player},
            {"frames", run.frames},
            {"seconds", secondsOf(run.frames)},
            {"splits", run.splits},
            {"sent", isoTime(run.sent)}};
}

}  // namespace

Response Api::listLevels(const Request& r) const {
    // A parameter that is present but empty is not the same as a missing one: without `limit` the
    // default holds, while "limit=" is refused, because `wholeNumber` takes no empty text.
    const auto param = [&](const char* name) {
        const auto found = r.query.find(name);
        return found == r.query.end() ? std::optional<std::string>() : found->second;
    };
    LevelSort sort = LevelSort::New;
    if (const auto s = param("sort")) {
        if (*s == "new")
            sort = LevelSort::New;
        else if (*s == "plays")
            sort = LevelSort::Plays;
        else if (*s == "finishes")
            sort = LevelSort::Finishes;
        else if (*s == "fastest")
            sort = LevelSort::Fastest;
        else
            throw Refusal{400, "sort is one of new, plays, finishes and fastest."};
    }
    const std::string q = param("q").value_or("");
    if (codePoints(q).size() > kMaxQueryLength) throw Refusal{400, "q is at most 60 characters."};
    int limit = kListDefault, offset = 0;
    if (const auto l = param("limit")) {
        const auto n = wholeNumber(*l, 1, kListMost);
        if (!n) throw Refusal{400, "limit is a whole number from 1 to 100."};
        limit = *n;
    }
    if (const auto o = param("offset")) {
        const auto n = wholeNumber(*o, 0, kListFurthest);
        if (!n) throw Refusal{400, "offset is a whole number from 0 to 10000."};
        offset = *n;
    }
    json levels = json::array();
    for (const LevelSet& s : store_.levelSets(sort, q, limit, offset)) levels.push_back(setSummary(s, std::to_string(s.id)));
    return answer(200, {{"levels", levels}});
}

Response Api::levelSet(const LevelSet& set) const {
    const std::string id = publicId(set.id);
    json j = setSummary(set, id);
    j["levels"] = set.levelsLink;
    j["clear"] = set.clearRunId ? json(std::to_string(*set.clearRunId)) : json();
    // The record is the first row of the unassisted board, so one row is enough; an empty board
    // gives null.
    const std::vector<Standing> first = store_.leaderboard(set.id, "", 1);
    j["record"] = first.empty() ? json() : runSummary(first.front().run);
    return answer(200, j);
}

Response Api::countPlay(const Request& r, const LevelSet& set) const {
    // The store receives a salted hash in place of the address. The same client key gives the same
    // visitor as long as the salt is unchanged, which is what lets repeated plays be recognised.
    const std::string visitor = sha256Hex(store_.visitorSalt() + " " + clientKey(r.client));
    // Whole days since 1970 in UTC: second 86399 is still day 0, and 86400 begins day 1.
    const std::int64_t day = clock_.unixSeconds() / 86400;
    const bool counted = store_.countPlay(set.id, visitor, day);
    // The set is read again because `set` was loaded before the play was counted; its older count
    // is used only if the set can no longer be found.
    const std::optional<LevelSet> now = store_.levelSet(set.id);
    return answer(200, {{"plays", now ? now->plays : set.plays}, {"counted", counted}});
}

Response Api::sendRun(const Request& r, const LevelSet& set) const {
    const json body = objectBody(r);
    const std::string name = textField(body, "player");
    const std::string secret = textField(body, "secret");
    const std::string link = textField(body, "run");
    const Player p = signedIn(name, secret);

    // The answer for a run kept already (this text, or the run it reads as).
    const auto again = [&](const RunEntry& kept) -> Response {
        // Another player's copy is a conflict. The sender's own run sent again is a success,
        // answered with 200 and `again` where a new run gets 201.
        if (kept.playerId != p.id)
            throw Refusal{409, "This run was sent already, by " + kept.player + ".", {{"id", std::to_string(kept.id)}}};
        if (kept.hidden) throw Refusal{409, "This run was sent before, and is hidden."};
        const std::optional<Standing> s = store_.standing(p.id, set.id, kept.assist);
        json j = runSummary(kept);
        j["rank"] = s ? json(s->rank) : json();
        // True only when this run is the one that holds the player's standing. With no standing,
        // `rank` is null and this is false.
        j["best"] = s && s->run.id == kept.id;
        j["again"] = true;
        return answer(200, j);
    };
    // Looking up the text's hash before `limitPlayer` means that sending a known run again costs
    // neither allowance nor a replay. The hash must belong to this level set; a match on another
    // set goes on to be replayed on this one's levels.
    if (const std::optional<RunEntry> kept = store_.runByLinkSha(sha256Hex(link)); kept && kept->levelSetId == set.id)
        return again(*kept);
    limitPlayer(p);

    std::string problem;
    const std::optional<LevelNumbers> numbers = readLevelLink(set.levelsLink, problem);
    // Stored levels that cannot be read are the server's trouble and not the sender's, so this is
    // no `Refusal`: `handle` logs it and answers 500.
    if (!numbers) throw std::runtime_error("level set " + std::to_string(set.id) + " cannot be read: " + problem);
    std::string verdict;
    RunEntry run = playedAgain(link, *numbers, p, "", &verdict);
    run.levelSetId = set.id;
    const Store::Sent sent = store_.addRun(run);
    // The store can still know the run after the lookup above missed it: the text was a different
    // spelling of it, or a second request with it finished first.
    if (!sent.created) return again(sent.run);
    const std::optional<Standing> s = store_.standing(p.id, set.id, run.assist);
    // The summary is made from the store's row, since `run` itself was never given an ID.
    json j = runSummary(sent.run);
    j["rank"] = s ? json(s->rank) : json();
    j["best"] = s && s->run.id == sent.run.id;
    j["assisted"] = !run.assist.empty();
    j["verdict"] = verdict;
    return answer(201, j);
}

Response Api::leaderboard(const Request& r, const LevelSet& set) const {
    int limit = kBoardDefault;
    if (const auto found = r.query.find("limit"); found != r.query.end()) {
        const auto n = wholeNumber(found->second, 1, kBoardMost);
        if (!n) throw Refusal{400, "limit is a whole number from 1 to 1000."};
        limit = *n;
    }
    const auto rows = [&](const std::string& assist) {
        json list = json::array();
        for (const Standing& s : store_.leaderboard(set.id, assist, limit)) {
            json j = runSummary(s.run);
            // The rank is the one the store worked out, not the row's position in this list.
            j["rank"] = s.rank;
            list.push_back(j);
        }
        return list;
    };
    // Assisted runs (a speed assist) stand on a board of their own; no run carries one yet.
    return answer(200, {{"level", publicId(set.id)}, {"runs", rows("")}, {"assisted", json::array()}});
}

Response Api::run(const std::string& id) const {
    const std::optional<std::int64_t> n = rowNumber(id);
    std::optional<RunEntry> kept;
    if (n) kept = store_.run(*n);
    std::optional<LevelSet> set;
    // `set` stays empty when the ID is malformed, the run is unknown or the run is hidden, so the
    // one test below covers these cases, and past it `kept` is sure to hold a run.
    if (kept && !kept->hidden) set = store_.levelSet(kept->levelSetId);
    if (!set || set->hidden) throw Refusal{404, "There is no " + named("run", id) + "."};
    json j = runSummary(*kept);
    j["run"] = kept->link;
    j["level"] = publicId(set->id);
    j["assist"] = kept->assist.empty() ? json() : json(kept->assist);
    return answer(200, j);
}

Response Api::shortAddress(const std::string& id) const {
    LevelSet set;
    try {
        set = visibleSet(id);
    } catch (const Refusal&) {
        // This address is opened in a browser, so its refusal is turned into plain text here
        // instead of reaching `handle`, which would answer in JSON. Errors of the store are not
        // caught and still go there.
        Response r;
        r.status = 404;
        r.contentType = "text/plain; charset=utf-8";
        r.body = "There is no such level set on this server.\n";  // (text: nothing of the request echoed)
        return r;
    }
    Response r;
    r.status = 302;
    r.contentType = "text/plain; charset=utf-8";
    // The levels follow a '#', the part of an address a browser keeps to itself, so they reach the
    // page without being sent to the server again. The shipped set needs none of this and leads to
    // the plain page.
    const std::string to = set.shipped ? "/" : "/#levels=" + set.levelsLink + "&published=" + std::to_string(set.id);
    r.headers.emplace_back("Location", to);
    r.body = "See " + to + "\n";
    return r;
}

}  // namespace quill::server
