// quillibrant-server — the community server: the game's page and the JSON API where
// makers publish level sets and racers' runs are ranked, each run played again by the
// server before it counts (src/server). Also the operator's command that hides a level
// set or a run.
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "cli/CommandLine.h"
#include "world/FileText.h"
#include "server/Api.h"
#include "server/HttpServer.h"
#include "server/Store.h"
#include "toolkit/Assets.h"
#include "world/LevelFile.h"

namespace {

using namespace quill::server;

const char* const kHead =
    "usage: quillibrant-server [options]\n"
    "       quillibrant-server --hide level|run ID [--data DIR | --database URL]\n"
    "Serves the game's page and the community's JSON API (/api/v1/) from one process: level\n"
    "sets makers publish, players, and runs ranked only once the server has played them\n"
    "again. The store is SQLite in the data folder, or PostgreSQL with --database, for\n"
    "several servers on one database. --hide (and --unhide) takes a level set or a run out\n"
    "of every list and fetch (and puts it back), on the same store, and exits.\n";

const char* const kTail =
    "The API and how to run a server (for friends, behind a proxy with TLS, at scale):\n"
    "docs/server.md. On start it prints the address it serves on standard output.\n"
    "Exit status: 0 stopped by SIGTERM or SIGINT (or --hide done), 1 the store or the\n"
    "address failed, 2 a mistake on the command line.\n";

// The connections' threads that no flood of runs can take (see --threads).
constexpr int kThreadsForReads = 16;

std::mutex logMutex;

// One line of the log; what a request brought (a path) cannot begin another line.
void logLine(std::string line) {
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard<std::mutex> lock(logMutex);
    std::cerr << stamp << " quillibrant-server: " << line << '\n';
}

int hide(const quill::cli::CommandLine& cli, Store& store, const std::string& what, const std::string& id, bool hidden) {
    if (what != "level" && what != "run") return cli.fail("--hide and --unhide take 'level' or 'run', then its ID");
    const auto n = quill::cli::CommandLine::wholeNumber(id, 1, 1e15);
    if (!n) return cli.fail("the ID of a " + what + (what == "level" ? " set" : "") + " is a whole number ('" + id + "')");
    const Store::Item item = what == "level" ? Store::Item::LevelSet : Store::Item::Run;
    const std::string name = (what == "level" ? "level set " : "run ") + id;
    if (!store.setHidden(item, static_cast<std::int64_t>(*n), hidden)) {
        std::cerr << cli.program() << ": there is no " << name << '\n';
        return 1;
    }
    std::cout << name << (hidden ? " is hidden" : " is shown again") << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir = "quillibrant-data", database, pageDir = "build/web/page",
                levelsFile = quill::AssetPaths{}.levels, listen = "127.0.0.1", hideWhat, unhideWhat, id;
    double port = 8080, threads = 0, verifiers = availableCores(), waiting = 32,
           connections = 16;
    ApiLimits limits;
    HttpOptions http;
    quill::cli::CommandLine cli("quillibrant-server", kHead, kTail);
    cli.text("--data", "DIR", "the folder of the SQLite store (default quillibrant-data;\nmade when missing)", dataDir,
             "a folder")
        .text("--database", "URL",
              "PostgreSQL instead of SQLite: postgresql://USER[:PASSWORD]@HOST[:PORT]/DB\n"
              "(libpq's address; the schema is made when missing)",
              database, "a postgresql:// address")
        .whole("--port", "N", "a port number from 0 to 65535", "the port to serve on (default 8080; 0: a free one)", 0,
               65535, port)
        .text("--listen", "ADDRESS",
              "the address to serve on (default 127.0.0.1: this machine only;\n0.0.0.0: every network)", listen,
              "an address")
        .text("--page", "DIR", "the page's build folder (default build/web/page, made by\ntools/web/build.sh)",
              pageDir, "a folder")
        .text("--levels", "FILE", "the game's own levels (default assets/level1.txt)", levelsFile)
        .whole("--threads", "N", "a whole number from 1 to 4096", "connections served at once (default 128, or --verifiers\nand --waiting together and 16 more when that is more)", 1, 4096,
               threads)
        .whole("--verifiers", "N", "a whole number from 1 to 256",
               "threads that play runs again (default: one a core it may use)", 1, 256, verifiers)
        .whole("--waiting", "N", "a whole number from 0 to 100000",
               "runs that may wait for a verifier; more are told to come back\n(503; default 32)", 0, 100000,
               waiting)
        .whole("--connections", "N", "a whole number from 1 to 1000", "database connections at most (default 16)", 1,
               1000, connections)
        .number("--reads-per-second", "N", "a number from 0 up",
                "API reads a client address may make a second\n(default 100; 0: no limit)", 0, 1e9,
                limits.readsPerSecond)
        .number("--writes-per-minute", "N", "a number from 0 up",
                "requests that write, a client address a minute\n(default 60; 0: no limit)", 0, 1e9,
                limits.writesPerMinute)
        .number("--runs-per-minute", "N", "a number from 0 up",
                "runs and publications a player may send a minute\n(default 20; 0: no limit)", 0, 1e9,
                limits.runsPerMinute)
        .number("--cache-seconds", "S", "a number of seconds from 0 to 60",
                "how long the answer to an API read is given again to the same read\n"
                "(default 1; 0: never; a write through this server forgets them)",
                0, 60, limits.answersKeptSeconds)
        .flag("--behind-proxy", "take the client's address from the last X-Forwarded-For entry\n(behind a reverse proxy)",
              http.behindProxy)
        .flag("--access-log", "write a line for every request on standard error", http.accessLog)
        .text("--hide", "WHAT", "hide a level set or a run and exit (WHAT: level or run,\nthen its ID)", hideWhat,
              "level or run")
        .text("--unhide", "WHAT", "show a hidden level set or run again (as --hide) and exit", unhideWhat,
              "level or run")
        .argument("ID (after --hide or --unhide)", id, false);
    if (const auto status = cli.parse(argc, argv)) return *status;
    const bool admin = !hideWhat.empty() || !unhideWhat.empty();
    if (!hideWhat.empty() && !unhideWhat.empty()) return cli.fail("--hide and --unhide do not go together");
    if (admin && id.empty()) return cli.fail("--hide and --unhide need the ID of what they hide");
    if (!admin && !id.empty()) return cli.fail("an ID goes only with --hide or --unhide ('" + id + "')");
    // A request for a run holds its connection's thread while the run waits and is played:
    // the threads left over are the ones that always answer reads.
    if (threads == 0) threads = std::max(128.0, verifiers + waiting + kThreadsForReads);
    if (threads < verifiers + waiting + kThreadsForReads)
        return cli.fail("--threads must be at least --verifiers and --waiting together, and " +
                        std::to_string(kThreadsForReads) + " more for reads (" + std::to_string(static_cast<int>(verifiers)) +
                        " + " + std::to_string(static_cast<int>(waiting)) + " + " + std::to_string(kThreadsForReads) + ")");

    // The signals that stop the server are taken by a thread of their own (blocked here,
    // before the store and the pools start theirs); a write past a file-size limit is an
    // error the store answers (503), not the end of the process.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);

    std::unique_ptr<Store> store;
    try {
        store = std::make_unique<Store>(openDatabase(database, dataDir, static_cast<int>(connections)));
    } catch (const StoreError& e) {
        std::cerr << cli.program() << ": " << e.what() << '\n';
        return 1;
    }
    if (admin) {
        try {
            return hide(cli, *store, hideWhat.empty() ? unhideWhat : hideWhat, id, !hideWhat.empty());
        } catch (const StoreError& e) {
            std::cerr << cli.program() << ": " << e.what() << '\n';
            return 1;
        }
    }

    const std::optional<std::string> levelsText = quill::readLevelText(levelsFile);
    if (!levelsText) return cli.cannotRead(levelsFile, "level file");

    VerifierPool pool(static_cast<int>(verifiers), static_cast<int>(waiting));
    std::unique_ptr<Api> api;
    try {
        api = std::make_unique<Api>(*store, pool, quill::levelNumbers(*levelsText), limits);
    } catch (const StoreError& e) {
        std::cerr << cli.program() << ": " << e.what() << '\n';
        return 1;
    }
    api->log = logLine;
    if (quill::whyNotRegularFile(pageDir + "/index.html"))
        logLine("no page in " + pageDir + " (tools/web/build.sh builds it); serving the API alone until it is there");
    StaticFiles page(pageDir);
    http.host = listen;
    http.port = static_cast<int>(port);
    http.threads = static_cast<int>(threads);
    HttpServer server(*api, &page, http);
    server.log = logLine;
    std::string error;
    if (!server.bind(error)) {
        std::cerr << cli.program() << ": " << error << '\n';
        return 1;
    }
    const std::string host = listen.find(':') != std::string::npos ? "[" + listen + "]" : listen;
    std::cout << "quillibrant-server: serving http://" << host << ":" << server.port() << "/ (" << store->database().describe()
              << "; the page from " << pageDir << ")" << std::endl;

    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopping, &signal);
        logLine(std::string("stopping (") + (signal == SIGTERM ? "SIGTERM" : "SIGINT") + ")");
        server.stop();
    });
    const bool served = server.run();
    if (!served) {
        // (The watcher still waits for its signal: send it one to end.)
        logLine("serving stopped: the listening socket failed");
        pthread_kill(watcher.native_handle(), SIGTERM);
    }
    watcher.join();
    return served ? 0 : 1;
}
