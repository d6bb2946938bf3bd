// ApiBodiesTest.cpp — a property test of every route of the API over request bodies and
// addresses made at random (from the routes' real bodies: fields left out, of another
// type, cut, changed, far too long, control characters, deep nesting, bytes that are not
// JSON): whatever comes, the answer is one of the API's statuses, never a 500 nor an
// exception; a refusal is JSON with one sentence; no answer holds raw markup; and what
// was kept before is still there after. (fuzz/fuzz_server_api.cpp is the same under
// libFuzzer, for long runs.)
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "RunVariants.h"
#include "ServerTestSupport.h"
#include "links/LevelLink.h"
#include "server/Api.h"

namespace quill::server {
namespace {

using nlohmann::json;

constexpr int kRequests = 3000;

class Bodies {
public:
    explicit Bodies(std::uint32_t seed) : random_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string text(std::size_t most) {
        static const std::string pieces[] = {"a", "Z", " ", "\t", "\n", "\x01", "\x7f", "<", "&", "\"", "\\", "%",
                                             "_", "\xc3\xa9", "\xe2\x80\xae", "\xf0\x9f\x98\x80", "\xff", "\0", "1", "-"};
        std::string s;
        const std::size_t n = static_cast<std::size_t>(below(static_cast<int>(most) + 1));
        while (s.size() < n) s += pieces[below(static_cast<int>(std::size(pieces)))];
        return s;
    }

    // A changed copy of a real value: cut, a character changed, inserted, doubled.
    std::string changed(std::string s) {
        if (s.empty()) return text(8);
        const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(s.size())));
        switch (below(5)) {
        case 0: return s.substr(0, at);
        case 1: s[at] = static_cast<char>(s[at] ^ (1 << below(7))); return s;
        case 2: return s.insert(at, text(4));
        case 3: return s + s;
        default: return s.substr(at);
        }
    }

    json value(int depth = 0) {
        switch (below(depth > 3 ? 5 : 7)) {
        case 0: return nullptr;
        case 1: return below(2) == 1;
        case 2: return below(2000000) - 1000000;
        case 3: return 1e300 * (below(3) - 1);
        case 4: return text(40);
        case 5: {
            json a = json::array();
            for (int i = below(4); i > 0; --i) a.push_back(value(depth + 1));
            return a;
        }
        default: {
            json o = json::object();
            for (int i = below(4); i > 0; --i) o[text(6)] = value(depth + 1);
            return o;
        }
        }
    }

    // A body for fields whose real values are given.
    std::string body(const std::vector<std::pair<std::string, std::string>>& fields) {
        json j = json::object();
        for (const auto& [name, real] : fields) {
            switch (below(12)) {
            case 0: break;  // left out
            case 1: j[name] = value(); break;
            case 2: j[name] = changed(real); break;
            case 3: j[name] = below(8) == 0 ? std::string(60000, 'x') : text(30); break;
            default: j[name] = real; break;
            }
        }
        if (below(8) == 0) j[text(5)] = value();
        std::string s = j.dump(-1, ' ', false, json::error_handler_t::replace);
        switch (below(16)) {
        case 0: return s.substr(0, static_cast<std::size_t>(below(static_cast<int>(s.size()) + 1)));
        case 1: return std::string(static_cast<std::size_t>(below(40)), '[') + s;
        case 2: return text(200);
        case 3: return json::array({s}).dump();
        default: return s;
        }
    }

private:
    std::mt19937 random_;
};

TEST(ApiBodiesTest, EveryRouteAnswersAnyBodyWithOneOfItsStatuses) {
    servertest::TestDatabase db("SQLite");
    auto store = db.store();
    VerifierPool pool(2, 16);
    Api api(*store, pool, testsupport::shippedLevels(), ApiLimits{0, 0, 0});
    const auto call = [&](const std::string& method, const std::string& path, const std::string& body,
                          std::map<std::string, std::string> query = {}) {
        return api.handle(Request{method, path, std::move(query), body, "192.0.2.1"});
    };

    const std::string secret = json::parse(call("POST", "/api/v1/players", R"({"name":"Ada"})").body)["secret"];
    // (Renames are tried on a player of their own: Ada keeps her name for the other routes.)
    const std::string renamed = json::parse(call("POST", "/api/v1/players", R"({"name":"Bea"})").body)["secret"];
    const LevelNumbers levels = testsupport::tweakedLevels(8);
    const std::string levelsLink = levelLink(levels).value();
    const std::string clear = testsupport::wholeGameRun(levels, 0);
    const std::string run = testsupport::wholeGameRun(levels, 1);
    const Response published = call("POST", "/api/v1/levels",
                                    json{{"title", "Kept"}, {"maker", "Ada"}, {"secret", secret}, {"levels", levelsLink},
                                         {"clear", clear}}.dump());
    ASSERT_EQ(published.status, 201) << published.body;
    const std::string set = json::parse(published.body)["id"];
    const Response sent = call("POST", "/api/v1/levels/" + set + "/runs",
                               json{{"player", "Ada"}, {"secret", secret}, {"run", run}}.dump());
    ASSERT_EQ(sent.status, 201) << sent.body;
    // The runs kept, by number and time (a rename below may change their players' names).
    const auto keptRuns = [&] {
        std::vector<std::string> runs;
        const json board = json::parse(call("GET", "/api/v1/levels/" + set + "/runs", "").body);
        for (const json& r : board["runs"])
            runs.push_back(r["id"].get<std::string>() + " " + std::to_string(r["frames"].get<int>()));
        return runs;
    };
    const std::vector<std::string> kept = keptRuns();
    ASSERT_EQ(kept.size(), 1u);  // (Ada's best: her clear run and her run are as fast)

    const std::set<int> statuses = {200, 201, 302, 400, 401, 404, 405, 409, 413, 422, 429, 503};
    Bodies bodies(20240601);
    std::map<int, int> seen;
    for (int i = 0; i < kRequests; ++i) {
        const std::string id = bodies.below(3) == 0 ? bodies.changed(set) : bodies.below(2) ? set : "shipped";
        std::string method, path, body;
        std::map<std::string, std::string> query;
        switch (bodies.below(10)) {
        case 0: method = "POST", path = "/api/v1/players", body = bodies.body({{"name", "P" + std::to_string(i)}}); break;
        case 1:
            method = "PATCH", path = "/api/v1/players";
            body = bodies.body({{"name", "Bea"}, {"secret", renamed}, {"newName", "Bea"}});
            break;
        case 2:
            method = "POST", path = "/api/v1/levels";
            body = bodies.body({{"title", "T"}, {"maker", "Ada"}, {"secret", secret}, {"levels", levelsLink}, {"clear", clear}});
            break;
        case 3:
            method = "GET", path = "/api/v1/levels";
            for (const char* name : {"sort", "q", "limit", "offset"})
                if (bodies.below(2)) query[name] = bodies.below(2) ? bodies.text(8) : std::to_string(bodies.below(200));
            break;
        case 4: method = "GET", path = "/api/v1/levels/" + id; break;
        case 5: method = "POST", path = "/api/v1/levels/" + id + "/plays", body = bodies.text(10); break;
        case 6:
            method = "POST", path = "/api/v1/levels/" + id + "/runs";
            body = bodies.body({{"player", "Ada"}, {"secret", secret}, {"run", bodies.below(2) ? run : clear}});
            break;
        case 7: method = "GET", path = "/api/v1/levels/" + id + "/runs", query["limit"] = bodies.text(4); break;
        case 8: method = "GET", path = "/api/v1/runs/" + bodies.changed("1"); break;
        default: method = bodies.below(2) ? "GET" : "DELETE", path = "/l/" + id; break;
        }
        const Response r = call(method, path, body, query);
        ++seen[r.status];
        const std::string what = method + " " + path + " " + body.substr(0, 120);
        ASSERT_EQ(statuses.count(r.status), 1u) << what << ": " << r.status << " " << r.body;
        ASSERT_EQ(r.body.find('<'), std::string::npos) << what << ": " << r.body;
        if (r.contentType != "application/json") continue;
        const json j = json::parse(r.body, nullptr, false);
        ASSERT_TRUE(j.is_object()) << what << ": " << r.body;
        if (r.status >= 400) {
            ASSERT_TRUE(j["error"].is_string()) << what << ": " << r.body;
            const std::string error = j["error"];
            ASSERT_TRUE(!error.empty() && error.back() == '.' && error.find('\n') == std::string::npos)
                << what << ": " << error;
        }
    }
    for (const auto& [status, count] : seen) std::cout << count << " answers " << status << '\n';
    EXPECT_GT(seen[400], 100);
    EXPECT_GT(seen[422], 20);
    EXPECT_GT(seen[200], 100);
    // What was kept is still there, as it was.
    EXPECT_EQ(keptRuns(), kept);
    EXPECT_EQ(call("GET", "/api/v1/levels/" + set, "").status, 200);
}

}  // namespace
}  // namespace quill::server
