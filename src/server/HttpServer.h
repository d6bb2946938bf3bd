// HttpServer.h — the server's HTTP side (cpp-httplib): every request to the API (Api.h)
// or to the page's files (StaticFiles.h), on a fixed number of threads, one a
// connection. It refuses before reading them the bodies it will not read: over 64 KB
// (413), sent in chunks without a length (411) or compressed (415) — a compressed or
// chunked body could otherwise grow without bound in memory.
//
// Made and run by quillibrant-server's main and by the tests (on port 0: a free one).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/Api.h"
#include "server/StaticFiles.h"

namespace quill::server {

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8080;           // 0: a free port (HttpServer::port says which)
    int threads = 64;          // connections served at once
    bool behindProxy = false;  // the client's address is the last of X-Forwarded-For
    bool accessLog = false;    // a line a request (method, path, status, milliseconds)
};

class HttpServer {
public:
    // `page` may be null: then only the API is served.
    HttpServer(const Api& api, StaticFiles* page, HttpOptions options);
    ~HttpServer();

    // Binds the address; false with `error` set when it cannot.
    bool bind(std::string& error);
    int port() const { return port_; }
    // Serves until stop() (from another thread); false when serving failed.
    bool run();
    void stop();

    // Where log lines go (startup, each request with accessLog, failures).
    std::function<void(const std::string&)> log;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    HttpOptions options_;
    int port_ = 0;
};

}  // namespace quill::server
