// ApiTest.cpp — the server's API as a client meets it (requests handed to Api::handle,
// on a SQLite store, runs played again by a real verifier pool): publishing only with a
// clear run of the whole game, runs ranked only when they play the whole game, each
// bad request with its status and its one sentence, rate limits, hidden items, a full
// line of verifiers, and names and titles that come back as text.
#include <gtest/gtest.h>

#include <future>

#include <nlohmann/json.hpp>

#include "RunVariants.h"
#include "ServerTestSupport.h"
#include "links/LevelLink.h"
#include "server/Api.h"
#include "server/RunReplay.h"

namespace quill::server {
namespace {

using nlohmann::json;
using testsupport::shippedLevels;
using testsupport::tweakedLevels;
using testsupport::wholeGameRun;

// Run links take a replay to make: each is made once for the whole test program.
const std::string& runOn(int levelsVariant, int variant) {
    // The key is the pair of levels variant and run variant. A std::map keeps its entries in place
    // when others are added, so a returned reference stays good while later calls add more links.
    static std::map<std::pair<int, int>, std::string> made;
    static std::mutex mutex;
    // The lock is held through the replay itself, so a second caller waits for the link instead of
    // making the same one again.
    std::lock_guard<std::mutex> lock(mutex);
    // Looking up a new key adds an empty string, and an empty string means "not made yet". If
    // making the link throws, the entry stays empty and the next call tries again.
    auto& link = made[{levelsVariant, variant}];
    if (link.empty()) link = wholeGameRun(tweakedLevels(levelsVariant), variant);
    return link;
}

Run readRunLinkOrDie(const std::string& link) {
    std::string problem;
    // value() throws when no run came out of the link, which fails the test that asked. The words
    // in problem are dropped.
    return readRunLink(link, problem).value();
}

// Levels that make no link fail the test here, through value(), before a request is sent.
std::string levelsLinkOf(int variant) { return levelLink(tweakedLevels(variant)).value(); }

// A run of the whole-game recording changed on the way: cut short, started elsewhere, or
// padded past the server's cap, made into a link as the game would make it.
std::string changedRun(const std::function<void(Script&)>& change) {
    // The change is made to a local copy, and the run is then made on the shipped levels. A run
    // sent to the set "shipped" is therefore refused for the change itself and not for being
    // played on other levels.
    Script recording = testsupport::wholeGameRecording();
    change(recording);
    return runLink(runOf(recording, shippedLevels(), false));
}

// One response in two forms: raw as the Api gave it, and body parsed from it. body stays a JSON
// null when the content type is not application/json, as a redirect may have it, so such answers
// are checked through raw and header().
struct Answer {
    int status = 0;
    json body;
    Response raw;
    // Names are compared letter for letter, case included. A header that is absent reads as an
    // empty text, so comparing it with an expected value fails plainly.
    std::string header(const std::string& name) const {
        for (const auto& [n, v] : raw.headers)
            if (n == name) return v;
        return "";
    }
};

// Each test gets a database, pool, clocks and Api of its own, so names and ids never carry over
// from one test to the next. The members' order matters: each is built from those above it, and
// api_, declared last, goes first, before the store and pool it was given.
class ApiTest : public ::testing::Test {
protected:
    // Zero for a limit turns it off. Most tests send many requests while the clock stands still,
    // and a real limit would soon answer them with 429.
    void SetUp() override { api_ = make(ApiLimits{0, 0, 0}); }

    // A test may call this again in the middle to swap api_ for one with other limits; the store
    // and its players stay. The clocks are lambdas that read the fixture's members, so a test
    // moves time for an Api already built by adding to steady_ or unix_.
    std::unique_ptr<Api> make(ApiLimits limits) {
        return std::make_unique<Api>(*store_, pool_, shippedLevels(), limits,
                                     ApiClock{[this] { return steady_; }, [this] { return unix_; }});
    }

    // The request goes straight to handle(), with no HTTP layer between: path arrives as written,
    // "%0A" included, and query is already split. client is the address that rate limits and play
    // counts go by.
    Answer call(const std::string& method, const std::string& path, const std::string& body = "",
                std::map<std::string, std::string> query = {}, const std::string& client = "192.0.2.1") {
        Request r{method, path, std::move(query), body, client};
        Answer a;
        a.raw = api_->handle(r);
        a.status = a.raw.status;
        // A body that calls itself JSON and is not makes parse() throw, so each call made through
        // here also checks that the body is well formed.
        if (a.raw.contentType == "application/json") a.body = json::parse(a.raw.body);
        return a;
    }
    Answer post(const std::string& path, const json& body) { return call("POST", path, body.dump()); }

    // Registers a player and gives back the secret that later requests must carry. The check does
    // not stop the test: if the name is refused, the secret is empty and the requests after it
    // fail too.
    std::string secretOf(const std::string& name) {
        const Answer a = post("/api/v1/players", {{"name", name}});
        EXPECT_EQ(a.status, 201) << a.raw.body;
        return a.body.value("secret", "");
    }

    // Publishes levels variant `variant` as `maker`; the answer.
    Answer publish(int variant, const std::string& maker, const std::string& secret, const std::string& title = "Rooms") {
        // The clear is always run variant 0 on the same levels, and it is stored as the maker's
        // own run. Tests that send more runs to a published set therefore start at variant 1,
        // since variant 0 would count as sent already.
        return post("/api/v1/levels", {{"title", title},
                                       {"maker", maker},
                                       {"secret", secret},
                                       {"levels", levelsLinkOf(variant)},
                                       {"clear", runOn(variant, 0)}});
    }

    // set is the id as a text, or the word "shipped" for the levels that the Api was built with.
    Answer sendRun(const std::string& set, const std::string& player, const std::string& secret, const std::string& run) {
        return post("/api/v1/levels/" + set + "/runs", {{"player", player}, {"secret", secret}, {"run", run}});
    }

    servertest::TestDatabase db_{"SQLite"};
    std::unique_ptr<Store> store_ = db_.store();
    // Two verifying and eight waiting, far more than these tests need, as they send one request at
    // a time. The test of a full line makes a narrower pool of its own.
    VerifierPool pool_{2, 8};
    // Seconds on the clock that rate limits and briefly kept answers go by. It moves only when a
    // test adds to it.
    double steady_ = 1000;
    // Seconds of calendar time, apart from steady_, so a test can pass a day without refilling any
    // rate limit.
    std::int64_t unix_ = 1700000000;
    std::unique_ptr<Api> api_;
};

TEST_F(ApiTest, AMakerPublishesLevelsOnceWithARunThatPlaysThemAll) {
    const std::string secret = secretOf("Maker");
    const Answer published = publish(1, "Maker", secret, "First rooms");
    ASSERT_EQ(published.status, 201) << published.raw.body;
    const std::string id = published.body["id"];
    // The levels are known by their hash, which is worked out here from the numbers themselves and
    // not from the link that was sent.
    EXPECT_EQ(published.body["sha256"], levelsSha256(tweakedLevels(1)));
    EXPECT_EQ(published.body["address"], "/l/" + id);

    const Answer set = call("GET", "/api/v1/levels/" + id);
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(set.body["title"], "First rooms");
    EXPECT_EQ(set.body["maker"], "Maker");
    EXPECT_EQ(set.body["levels"], levelsLinkOf(1));
    // Nobody has sent a run yet: the clear counts as the first finish and holds the record, under
    // the maker's name.
    EXPECT_EQ(set.body["finishes"], 1);
    EXPECT_EQ(set.body["record"]["player"], "Maker");
    EXPECT_EQ(set.body["record"]["frames"], 4129);

    // Another title does not make another set. The levels decide, and the refusal carries the
    // first set's id so that a client can go there.
    const Answer again = publish(1, "Maker", secret, "The same, again");
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body["id"], id) << "a second upload links the first";
    EXPECT_EQ(again.body["address"], "/l/" + id);

    // Variant 0 is the shipped levels unchanged, so they count as published from the start, under
    // the id "shipped".
    const Answer shipped = post("/api/v1/levels", {{"title", "Mine now"}, {"maker", "Maker"}, {"secret", secret},
                                                   {"levels", levelsLinkOf(0)}, {"clear", runOn(0, 0)}});
    EXPECT_EQ(shipped.status, 409);
    EXPECT_EQ(shipped.body["id"], "shipped");

    const Answer list = call("GET", "/api/v1/levels");
    // The two refused uploads left nothing behind: only the first set is listed.
    ASSERT_EQ(list.body["levels"].size(), 1u);
    EXPECT_EQ(list.body["levels"][0]["id"], id);

    const Answer address = call("GET", "/l/" + id);
    EXPECT_EQ(address.status, 302);
    // The whole level link travels after the '#', a part of the address that a browser keeps to
    // itself and does not send to a server.
    EXPECT_EQ(address.header("Location"), "/#levels=" + levelsLinkOf(1) + "&published=" + id);
}

TEST_F(ApiTest, RunsAreRankedOnlyWhenTheyPlayTheWholeGameOnThoseLevels) {
    const std::string ada = secretOf("Ada"), bob = secretOf("Bob");
    const Answer first = sendRun("shipped", "Ada", ada, runOn(0, 1));
    ASSERT_EQ(first.status, 201) << first.raw.body;
    EXPECT_EQ(first.body["rank"], 1);
    EXPECT_EQ(first.body["frames"], 4129);
    // The game runs 120 frames a second, so 4129 / 120 = 34.408..., given as 34.41. By the same
    // count the cap of 432000 frames is one hour.
    EXPECT_EQ(first.body["seconds"], 34.41);
    // Splits are running totals, not lengths: the second part took 1718 - 819 = 899 frames, and
    // the last split equals the run's frames.
    EXPECT_EQ(first.body["splits"], json::array({819, 1718, 2493, 3355, 4129}));
    EXPECT_EQ(first.body["best"], true);

    const Answer second = sendRun("shipped", "Bob", bob, runOn(0, 2));
    EXPECT_EQ(second.status, 201);
    EXPECT_EQ(second.body["rank"], 2) << "as fast, but later";

    // Sending a run twice does no harm to its owner: 200 instead of 201, with the first id. The
    // same text from another player is a conflict, and the answer names who sent it first.
    const Answer same = sendRun("shipped", "Ada", ada, runOn(0, 1));
    EXPECT_EQ(same.status, 200) << "the same run text again is the same run";
    EXPECT_EQ(same.body["id"], first.body["id"]);
    const Answer stolen = sendRun("shipped", "Bob", bob, runOn(0, 1));
    EXPECT_EQ(stolen.status, 409);
    EXPECT_EQ(stolen.body["error"], "This run was sent already, by Ada.");

    const Answer board = call("GET", "/api/v1/levels/shipped/runs");
    // Neither the repeated run nor the refused one added a row.
    ASSERT_EQ(board.body["runs"].size(), 2u);
    EXPECT_EQ(board.body["runs"][0]["player"], "Ada");
    EXPECT_EQ(board.body["runs"][1]["player"], "Bob");
    EXPECT_EQ(board.body["assisted"], json::array());

    const Answer fetched = call("GET", "/api/v1/runs/" + first.body["id"].get<std::string>());
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body["run"], runOn(0, 1));
    EXPECT_EQ(fetched.body["level"], "shipped");

    // Not ranked: the verifier's words say why.
    const struct {
        const char* what;
        std::string run;
        // A part of the sentence, looked for anywhere in the error, since other words may stand
        // before it.
        const char* words;
    } refused[] = {
        {"cut short", changedRun([](Script& s) { s.commands.resize(s.commands.size() / 2); }),
         "does not reach the ending"},
        {"started on level 5", changedRun([](Script& s) { s.recording->startLevel = 5; }), "starts on level 5"},
        {"over an hour",
         [] {
             // This run is read from a good link and lengthened in place, where changedRun would
             // have to play it through. The added wait is as long as the whole cap, so with the
             // frames already there the total must go over it.
             quill::Run run = readRunLinkOrDie(runOn(0, 0));
             ScriptCommand wait;
             wait.frames = kMaxScriptFrames;  // and the game's own frames before it
             run.commands.push_back(wait);
             return runLink(run);
         }(),
         "more than 432000 frames"},
        {"on other levels", runOn(3, 0), "other levels"},
        {"not a run link", "3abc", "later version"},
    };
    for (const auto& r : refused) {
        const Answer a = sendRun("shipped", "Bob", bob, r.run);
        EXPECT_EQ(a.status, 422) << r.what << ": " << a.raw.body;
        EXPECT_NE(a.body.value("error", "").find(r.words), std::string::npos) << r.what << ": " << a.raw.body;
    }
    // A run whose end says another state than the replay makes.
    quill::Run forged = readRunLinkOrDie(runOn(0, 3));
    // The commands are left as they were and one bit of the claimed end state is flipped. Nothing
    // in the run looks wrong until it has been replayed and the two ends are compared.
    forged.end.hash ^= 1;
    const Answer a = sendRun("shipped", "Bob", bob, runLink(forged));
    EXPECT_EQ(a.status, 422);
    // rfind at position 0 asks whether the text starts with these words; the same test is used for
    // the table of bad requests.
    EXPECT_EQ(a.body["error"].get<std::string>().rfind("Not verified", 0), 0u) << a.raw.body;
}

TEST_F(ApiTest, EachBadRequestHasItsStatusAndOneSentence) {
    const std::string secret = secretOf("Ada");
    const std::string set = publish(1, "Ada", secret).body["id"];
    // Two requests that have nothing wrong with them; each case below spoils one field. The run is
    // variant 1 because variant 0 was the set's clear, and the levels are variant 5, not yet
    // published, so no case is refused as a duplicate by mistake.
    const json ok = {{"player", "Ada"}, {"secret", secret}, {"run", runOn(1, 1)}};
    const json level = {{"title", "T"}, {"maker", "Ada"}, {"secret", secret}, {"levels", levelsLinkOf(5)},
                        {"clear", runOn(5, 0)}};
    // j is taken by value, so each case spoils a copy and ok and level stay whole for the next
    // one.
    const auto with = [&](json j, const char* key, json value) {
        j[key] = std::move(value);
        return j.dump();
    };
    LevelNumbers fourLevels = tweakedLevels(4);
    // Cut at a block's end, the numbers still make a link that can be read. The refusal is then
    // about how many levels there are, not about a broken link.
    fourLevels.values.resize(static_cast<std::size_t>(4 * kLevelBlockValues));
    const std::string runs = "/api/v1/levels/" + set + "/runs";
    const struct {
        const char* method;
        std::string path, body;
        int status;
        // Only the start of the sentence, so long messages can be cut short here. It is empty for
        // the one case that succeeds.
        std::string error;
    } cases[] = {
        {"POST", "/api/v1/players", "", 400, "The request's body is not JSON."},
        {"POST", "/api/v1/players", "{\"name\":", 400, "The request's body is not JSON."},
        {"POST", "/api/v1/players", "[\"Ada\"]", 400, "The request's body is not a JSON object."},
        {"POST", "/api/v1/players", std::string(20, '[') + std::string(20, ']'), 400,
         "The request's body nests deeper than 8 levels."},
        {"POST", "/api/v1/players", "{\"name\":7}", 400, "The request needs \"name\" as a text."},
        {"POST", "/api/v1/players", "{\"name\":\"\"}", 400, "A name is 1 to 24"},
        {"POST", "/api/v1/players", "{\"name\":\" Ada\"}", 400, "A name is 1 to 24"},
        {"POST", "/api/v1/players", "{\"name\":\"" + std::string(25, 'x') + "\"}", 400, "A name is 1 to 24"},
        {"POST", "/api/v1/players", "{\"name\":\"tab\\there\"}", 400, "A name is 1 to 24"},
        {"POST", "/api/v1/players", "{\"name\":\"Zo\xc3\xab\"}", 400, "A name is 1 to 24"},
        {"POST", "/api/v1/players", "{\"name\":\"ADA\"}", 409, "The name \"ADA\" is taken"},
        {"POST", "/api/v1/players", std::string(kMaxBodyBytes + 1, ' '), 413, "The request's body is larger than 64 KB."},
        {"PATCH", "/api/v1/players", json{{"name", "Ada"}, {"secret", "wrong"}, {"newName", "Eve"}}.dump(), 401,
         "The name or its secret is wrong."},
        {"PATCH", "/api/v1/players", json{{"name", "Ada"}, {"secret", secret}}.dump(), 400,
         "The request needs \"newName\" as a text."},
        {"DELETE", "/api/v1/players", "", 405, "/api/v1/players takes POST or PATCH."},
        {"GET", "/api/v1/levels/%0A", "", 404, "There is no such level set."},
        {"POST", "/api/v1/levels", with(level, "title", ""),
         400, "A title is 1 to 60 characters"},
        {"POST", "/api/v1/levels",
         with(level, "title", "a\u202eb"), 400,
         "A title is 1 to 60 characters"},
        {"POST", "/api/v1/levels",
         with(level, "title", std::string(61, 'x')),
         400, "A title is 1 to 60 characters"},
        {"POST", "/api/v1/levels", with(level, "maker", "Nobody"),
         401, "The name or its secret is wrong."},
        {"POST", "/api/v1/levels", with(level, "levels", "1ab"),
         422, "The levels cannot be read: "},
        {"POST", "/api/v1/levels",
         with(level, "levels", levelLink(fourLevels).value()),
         422, "The levels have "},
        {"POST", "/api/v1/levels",
         with(level, "clear", runOn(0, 0)),
         422, "The clear run: The run was played on other levels"},
        {"POST", "/api/v1/levels",
         with(level, "clear", "1x"), 422,
         "The clear run: "},
        {"GET", "/api/v1/levels", "", 200, ""},
        {"GET", "/api/v1/levels/12345", "", 404, "There is no level set 12345."},
        {"GET", "/api/v1/levels/0012", "", 404, "There is no level set 0012."},
        {"GET", "/api/v1/levels/-1", "", 404, "There is no such level set."},
        {"GET", "/api/v1/levels/99999999999999999999", "", 404, "There is no level set 99999999999999999999."},
        {"GET", "/api/v1/levels/<b>\n", "", 404, "There is no such level set."},
        {"PUT", "/api/v1/levels/" + set, "", 405, "/api/v1/levels/ID takes GET."},
        {"POST", runs, with(ok, "secret", "nope"), 401, "The name or its secret is wrong."},
        {"POST", runs, with(ok, "run", 12), 400, "The request needs \"run\" as a text."},
        {"POST", runs, with(ok, "run", ""), 422, "The text is empty."},
        {"POST", "/api/v1/levels/777/runs", ok.dump(), 404, "There is no level set 777."},
        {"GET", "/api/v1/runs/abc", "", 404, "There is no such run."},
        {"GET", "/api/v1/runs/12", "", 404, "There is no run 12."},
        {"POST", "/api/v1/runs/1", "", 405, "/api/v1/runs/ID takes GET."},
        {"GET", "/api/v1/levels/shipped/plays", "", 405, "/api/v1/levels/ID/plays takes POST."},
        {"GET", "/api/v2/levels", "", 404, "There is nothing at this address"},
        {"GET", "/api/v1", "", 404, "There is nothing at this address"},
    };
    // All cases go to the same Api in turn, after Ada was registered above: that is why "ADA" is
    // taken, as names that differ only in case are one name.
    for (const auto& c : cases) {
        const Answer a = call(c.method, c.path, c.body);
        // The body is cut to 80 characters in the message, since one case sends more than 64 KB of
        // spaces.
        EXPECT_EQ(a.status, c.status) << c.method << " " << c.path << " " << c.body.substr(0, 80) << ": " << a.raw.body;
        if (c.status < 400) continue;
        const std::string error = a.body.value("error", "");
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.method << " " << c.path << ": " << error;
        // Some paths carry a line break, plain or as %0A; none may reach the sentence.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(error.back(), '.') << error;
    }
    const struct {
        std::map<std::string, std::string> query;
        std::string error;
    } queries[] = {
        {{{"sort", "oldest"}}, "sort is one of new, plays, finishes and fastest."},
        {{{"q", std::string(61, 'q')}}, "q is at most 60 characters."},
        {{{"limit", "0"}}, "limit is a whole number from 1 to 100."},
        {{{"limit", "1e2"}}, "limit is a whole number from 1 to 100."},
        {{{"offset", "-1"}}, "offset is a whole number from 0 to 10000."},
    };
    for (const auto& q : queries) {
        const Answer a = call("GET", "/api/v1/levels", "", q.query);
        EXPECT_EQ(a.status, 400) << q.error;
        // These sentences are compared whole, unlike those above, so the ranges they name are
        // checked too.
        EXPECT_EQ(a.body.value("error", ""), q.error);
    }
    // A board of runs may be asked for 1000 rows at once, a list of level sets for 100 only.
    EXPECT_EQ(call("GET", runs, "", {{"limit", "1001"}}).body.value("error", ""), "limit is a whole number from 1 to 1000.");
}

TEST_F(ApiTest, RateLimitsSayWhenToComeBack) {
    api_ = make(ApiLimits{2, 3, 1});  // 2 reads a second, 3 writes a minute, 1 run a minute
    for (int i = 0; i < 4; ++i) EXPECT_EQ(call("GET", "/api/v1/levels").status, 200) << i;  // a burst of twice the rate
    // The clock has not moved, so the four reads have emptied this address's bucket.
    const Answer read = call("GET", "/api/v1/levels");
    EXPECT_EQ(read.status, 429);
    // At two reads a second the next one is free in half a second; the header holds whole seconds,
    // rounded up to 1.
    EXPECT_EQ(read.header("Retry-After"), "1");
    EXPECT_EQ(call("GET", "/api/v1/levels", "", {}, "198.51.100.7").status, 200) << "another address has its own";
    steady_ += 1;
    EXPECT_EQ(call("GET", "/api/v1/levels").status, 200);

    // Registering is a write as well: it takes the first of this address's three writes, and the
    // next two runs take the others.
    const std::string secret = secretOf("Ada");
    EXPECT_EQ(sendRun("shipped", "Ada", secret, runOn(0, 4)).status, 201);
    // The address still has a write left, but the player has had the one run of this minute. The
    // refused request uses up that write all the same.
    const Answer run = sendRun("shipped", "Ada", secret, runOn(0, 5));
    EXPECT_EQ(run.status, 429) << run.raw.body;
    EXPECT_EQ(run.header("Retry-After"), "60");
    EXPECT_NE(run.body["error"].get<std::string>().find("from this player"), std::string::npos);
    // The same request is now refused for another reason. It is the fourth write, and the
    // address's limit is looked at before the player's.
    const Answer writes = sendRun("shipped", "Ada", secret, runOn(0, 5));
    EXPECT_EQ(writes.status, 429);
    EXPECT_NE(writes.body["error"].get<std::string>().find("from this address"), std::string::npos);
    // A minute fills both limits again. The run was refused before it was stored, so it now counts
    // as new and gets 201.
    steady_ += 60;
    EXPECT_EQ(sendRun("shipped", "Ada", secret, runOn(0, 5)).status, 201);
}

TEST_F(ApiTest, HiddenItemsAreGoneFromListsAndFetches) {
    const std::string secret = secretOf("Ada"), bob = secretOf("Bob");
    const std::string set = publish(2, "Ada", secret).body["id"];
    const std::string run = sendRun(set, "Bob", bob, runOn(2, 1)).body["id"];
    // Two runs: the maker's clear and Bob's.
    ASSERT_EQ(call("GET", "/api/v1/levels/" + set + "/runs").body["runs"].size(), 2u);

    // (Hidden by the operator's command, another process: the answers given a moment ago
    // are given for a second more.)
    ASSERT_TRUE(store_->setHidden(Store::Item::Run, std::stoll(run), true));
    EXPECT_EQ(call("GET", "/api/v1/levels/" + set + "/runs").body["runs"].size(), 2u);
    // Past the second for which an answer is kept, so the next requests read the store again.
    steady_ += 1.5;
    EXPECT_EQ(call("GET", "/api/v1/runs/" + run).status, 404);
    EXPECT_EQ(call("GET", "/api/v1/levels/" + set + "/runs").body["runs"].size(), 1u);
    // Bob sent this run himself, so without the hiding he would get 200 and its id. The store
    // still knows the hidden run, which keeps it from coming back by being sent again.
    EXPECT_EQ(sendRun(set, "Bob", bob, runOn(2, 1)).status, 409) << "a hidden run is not sent again";

    ASSERT_TRUE(store_->setHidden(Store::Item::LevelSet, std::stoll(set), true));
    steady_ += 1.5;
    // Hiding a set takes its board, its short address and its place in the list with it, though
    // its runs were not hidden one by one.
    EXPECT_EQ(call("GET", "/api/v1/levels/" + set).status, 404);
    EXPECT_EQ(call("GET", "/api/v1/levels/" + set + "/runs").status, 404);
    EXPECT_EQ(call("GET", "/l/" + set).status, 404);
    EXPECT_TRUE(call("GET", "/api/v1/levels").body["levels"].empty());
    const Answer again = publish(2, "Ada", secret);
    // The hidden levels still count as published, so the maker cannot put them up a second time.
    EXPECT_EQ(again.status, 409);
    EXPECT_FALSE(again.body.contains("id")) << "a hidden set is not linked";
}

TEST_F(ApiTest, AFullLineOfVerifiersSendsRunsBackAndReadsGoOn) {
    // One thread and no waiting places: a single job fills this pool.
    VerifierPool narrow(1, 0);
    // A second Api on the fixture's store, with the narrow pool and no test clock.
    Api api(*store_, narrow, shippedLevels(), ApiLimits{0, 0, 0});
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The job holds the only thread until release is set, so the pool is full for certain and not
    // by luck of timing.
    auto busy = narrow.submit([released] {
        released.wait();
        return 0;
    });
    ASSERT_TRUE(busy);
    // Registered through api_, yet known to api as well, since both use the same store.
    const std::string secret = secretOf("Ada");
    // handle() must come back with a refusal at once. If it waited for a place in the pool, this
    // test would hang, as the thread is let go only further down.
    const Response refused = api.handle(Request{"POST", "/api/v1/levels/shipped/runs", {},
                                                json{{"player", "Ada"}, {"secret", secret}, {"run", runOn(0, 6)}}.dump(),
                                                "192.0.2.1"});
    EXPECT_EQ(refused.status, 503);
    EXPECT_NE(refused.body.find("busy checking other runs"), std::string::npos);
    // Reading a board needs no verifier, so it is answered while the pool is still full.
    EXPECT_EQ(api.handle(Request{"GET", "/api/v1/levels/shipped/runs", {}, "", "192.0.2.1"}).status, 200);
    // This has to come before get(), which would otherwise wait for ever on a job that waits for
    // this.
    release.set_value();
    busy->get();
}

TEST_F(ApiTest, NamesAndTitlesComeBackAsTextNeverMarkup) {
    const std::string name = "<b>&amp;\"'";
    const std::string secret = secretOf(name);
    // The three bytes at the end are one snowman in UTF-8. Titles may hold characters beyond
    // ASCII; names may not, as the case with "Zo\xc3\xab" above shows.
    const std::string title = "<script>alert(1)</script> \xe2\x98\x83";
    const Answer published = publish(6, name, secret, title);
    ASSERT_EQ(published.status, 201) << published.raw.body;
    const Answer set = call("GET", "/api/v1/levels/" + published.body["id"].get<std::string>());
    // Parsed, both texts come back exactly as sent, so nothing was stripped or turned into HTML
    // entities.
    EXPECT_EQ(set.body["title"], title);
    EXPECT_EQ(set.body["maker"], name);
    // In the bytes on the wire '<' and '&' do not appear at all: they are written as JSON escapes,
    // which a parser turns back into the same characters.
    EXPECT_EQ(set.raw.body.find('<'), std::string::npos) << set.raw.body;
    EXPECT_EQ(set.raw.body.find('&'), std::string::npos);
    EXPECT_EQ(set.raw.contentType, "application/json");
}

TEST_F(ApiTest, ARenamedPlayersRunsFollowTheName) {
    const std::string secret = secretOf("Ada");
    ASSERT_EQ(sendRun("shipped", "Ada", secret, runOn(0, 7)).status, 201);
    // The old name is given as "ada" for the player "Ada": the login does not look at case either.
    const Answer renamed = call("PATCH", "/api/v1/players",
                                json{{"name", "ada"}, {"secret", secret}, {"newName", "Countess"}}.dump());
    EXPECT_EQ(renamed.status, 200) << renamed.raw.body;
    EXPECT_EQ(call("GET", "/api/v1/levels/shipped/runs").body["runs"][0]["player"], "Countess");
    // 200 and not 409: the stored run belongs to the player, not to the name it was sent under, so
    // it is still the player's own.
    EXPECT_EQ(sendRun("shipped", "Countess", secret, runOn(0, 7)).status, 200) << "the same secret goes with the new name";
    secretOf("Bob");
    // Bob holds this name in another case, so a rename meets the same rule as a new registration.
    EXPECT_EQ(call("PATCH", "/api/v1/players", json{{"name", "Countess"}, {"secret", secret}, {"newName", "BOB"}}.dump()).status,
              409);
}

TEST_F(ApiTest, PlaysAreCountedOnceAnAddressADay) {
    const std::string set = publish(7, "Ada", secretOf("Ada")).body["id"];
    const std::string plays = "/api/v1/levels/" + set + "/plays";
    EXPECT_EQ(call("POST", plays).body["counted"], true);
    EXPECT_EQ(call("POST", plays).body["counted"], false);
    // Two plays: the first call's and this one's. The repeat in between was not counted.
    EXPECT_EQ(call("POST", plays, "", {}, "198.51.100.9").body["plays"], 2);
    // The first four groups, 2001:db8:1:2, are the /64. The next address shares them and differs
    // only in the rest, so it is the same visitor.
    EXPECT_EQ(call("POST", plays, "", {}, "2001:db8:1:2:aaaa::1").body["counted"], true);
    EXPECT_EQ(call("POST", plays, "", {}, "2001:db8:1:2:bbbb::2").body["counted"], false) << "an IPv6 /64 is one visitor";
    // 86400 seconds are one day, so the first address counts again.
    unix_ += 86400;
    EXPECT_EQ(call("POST", plays).body["counted"], true);
    // Four counted plays: the first address on two days, the second IPv4 address, and the IPv6
    // network once. This list was not asked for earlier in the test, so no kept answer can stand
    // in for it.
    EXPECT_EQ(call("GET", "/api/v1/levels", "", {{"sort", "plays"}}).body["levels"][0]["plays"], 4);
}

}  // namespace
}  // namespace quill::server
