// fuzz_server_api — libFuzzer target for the community server's API (server/Api.h), on a
// SQLite store in a private folder with a player and a published level set.
//
// An input's first byte picks the route (and the level set it names); the rest is the
// request's body, in which $SECRET, $RUN, $CLEAR and $LEVELS stand for the real secret,
// a real run, the set's clear run and its level link, so that the fuzzer reaches past
// the sign-in and the link readers. Whatever the body, the answer must be one of the
// API's statuses (never a 500), a refusal one sentence of JSON, and no answer raw markup.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "RunVariants.h"
#include "links/LevelLink.h"
#include "server/Api.h"
#include "server/SqliteDatabase.h"

namespace {

using namespace quill::server;
using nlohmann::json;

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "server api: %s\n", what.c_str());
    std::abort();
}

struct World {
    std::string dir, secret, run, clear, levels, set;
    std::unique_ptr<Store> store;
    std::unique_ptr<VerifierPool> pool;
    std::unique_ptr<Api> api;

    World() {
        char folder[] = "/tmp/quill-fuzz-server-XXXXXX";
        if (!mkdtemp(folder)) broken("no temporary folder");
        dir = folder;
        store = std::make_unique<Store>(std::make_unique<SqliteDatabase>(dir, 4));
        pool = std::make_unique<VerifierPool>(1, 4);
        api = std::make_unique<Api>(*store, *pool, quill::testsupport::shippedLevels(), ApiLimits{0, 0, 0});
        secret = json::parse(call("POST", "/api/v1/players", R"({"name":"Ada"})").body)["secret"];
        const quill::LevelNumbers tweaked = quill::testsupport::tweakedLevels(1);
        levels = quill::levelLink(tweaked).value();
        clear = quill::testsupport::wholeGameRun(tweaked, 0);
        run = quill::testsupport::wholeGameRun(tweaked, 1);
        const Response r = call("POST", "/api/v1/levels",
                                json{{"title", "Fuzz"}, {"maker", "Ada"}, {"secret", secret}, {"levels", levels},
                                     {"clear", clear}}.dump());
        if (r.status != 201) broken("the level set was not published: " + r.body);
        set = json::parse(r.body)["id"];
    }
    ~World() {
        api.reset();
        pool.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    Response call(const std::string& method, const std::string& path, const std::string& body) {
        return api->handle(Request{method, path, {}, body, "192.0.2.1"});
    }
};

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size == 0) return 0;
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    replaceAll(body, "$SECRET", world.secret);
    replaceAll(body, "$RUN", world.run);
    replaceAll(body, "$CLEAR", world.clear);
    replaceAll(body, "$LEVELS", world.levels);
    const std::string id = data[0] & 0x80 ? "shipped" : world.set;
    static const struct {
        const char* method;
        std::string path;
    } routes[] = {
        {"POST", "/api/v1/players"},         {"PATCH", "/api/v1/players"},       {"POST", "/api/v1/levels"},
        {"GET", "/api/v1/levels"},           {"GET", "/api/v1/levels/"},         {"POST", "/api/v1/levels/#/plays"},
        {"POST", "/api/v1/levels/#/runs"},   {"GET", "/api/v1/levels/#/runs"},   {"GET", "/api/v1/runs/"},
        {"GET", "/l/"},
    };
    const auto& route = routes[(data[0] & 0x7f) % std::size(routes)];
    std::string path = route.path;
    if (path.back() == '/')
        path += body.substr(0, 24);  // an ID from the input
    else
        replaceAll(path, "#", id);
    // (A rename would take Ada's name from the other routes: renames are tried as she stays Ada.)
    if (std::string(route.method) == "PATCH") replaceAll(body, "\"newName\"", "\"newName_\"");

    const Response r = world.call(route.method, path, body);
    static const std::set<int> statuses = {200, 201, 302, 400, 401, 404, 405, 409, 413, 422, 429, 503};
    if (!statuses.count(r.status)) broken("status " + std::to_string(r.status) + ": " + r.body);
    if (r.body.find('<') != std::string::npos) broken("raw markup in an answer: " + r.body);
    if (r.contentType == "application/json") {
        const json j = json::parse(r.body, nullptr, false);
        if (!j.is_object()) broken("not a JSON object: " + r.body);
        if (r.status >= 400) {
            const std::string error = j.value("error", "");
            if (error.empty() || error.back() != '.' || error.find('\n') != std::string::npos)
                broken("a refusal without its one sentence: " + r.body);
        }
    }
    return 0;
}
