// HttpServer.cpp — see HttpServer.h.
#include "server/HttpServer.h"

#include <sys/socket.h>

#include <chrono>
#include <cstdio>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace quill::server {

// The library's server, with its listening socket in reach: its backlog is compiled in
// as 5, too few for 64 clients connecting at once (the rest wait a second for a retry).
class HttpServer::Impl : public httplib::Server {
public:
    // svr_sock_ is a protected member of httplib::Server, so it takes a derived class to hand it
    // out. It means something only once the library has bound its socket.
    int listeningSocket() const { return static_cast<int>(svr_sock_); }
};

namespace {

// bind() calls listen() again with this number on the socket the library already listens on, which
// widens the queue of connections not yet accepted. The system may cap it lower.
constexpr int kListenBacklog = 1024;
constexpr std::size_t kKeepAliveRequests = 100000;
constexpr time_t kTimeoutSeconds = 5;

void errorBody(httplib::Response& res, const std::string& sentence) {
    res.set_content(nlohmann::json{{"error", sentence}}.dump(), "application/json");
}

// The answer for a failure the library found itself (before any handler ran).
std::string libraryError(int status) {
    switch (status) {
    case 400: return "The request is not one the server can read.";
    case 413: return "The request's body is larger than 64 KB.";
    case 414: return "The request's address is too long.";
    case 404: return "There is nothing at this address.";
    case 405: return "The server does not take this method.";
    default: return "The server could not answer this request.";
    }
}

}  // namespace

HttpServer::HttpServer(const Api& api, StaticFiles* page, HttpOptions options)
    : impl_(std::make_unique<Impl>()), options_(std::move(options)) {
    Impl& s = *impl_;
    const int threads = options_.threads < 1 ? 1 : options_.threads;
    // The library calls this when it starts to listen, and deletes the pool itself. A worker stays
    // with its connection through all its keep-alive requests, so the number of threads is also
    // the number of connections served at once.
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    s.set_payload_max_length(kMaxBodyBytes);
    s.set_keep_alive_max_count(kKeepAliveRequests);
    s.set_keep_alive_timeout(kTimeoutSeconds);
    s.set_read_timeout(kTimeoutSeconds, 0);
    s.set_write_timeout(kTimeoutSeconds, 0);
    s.set_tcp_nodelay(true);  // small answers go out at once, not after the client's delayed ACK

    // Bodies the server will not read are refused before they are read.
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // This handler runs before the library reads the body, so a refusal here costs no memory
        // for it. Any Transfer-Encoding is refused, whatever its value.
        if (req.has_header("Transfer-Encoding")) {
            res.status = 411;
            errorBody(res, "The server reads a request's body only with its Content-Length, never in chunks.");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.has_header("Content-Encoding") && req.get_header_value("Content-Encoding") != "identity") {
            res.status = 415;
            errorBody(res, "The server reads a request's body only as it is, never compressed.");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const bool behindProxy = options_.behindProxy, accessLog = options_.accessLog;
    // Runs on several worker threads at once. It holds `api` by reference and `page` by pointer,
    // so both must outlive this server; `log` is looked up through `this` at each request, and
    // must bear calls from several threads.
    const auto handler = [this, &api, page, behindProxy, accessLog](const httplib::Request& req,
                                                                      httplib::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        Request r;
        r.method = req.method;
        r.path = req.path;
        for (const auto& [key, value] : req.params) r.query.emplace(key, value);  // the first of a name
        r.body = req.body;
        r.client = req.remote_addr;
        if (behindProxy && req.has_header("X-Forwarded-For")) {
            // The proxy adds the address it saw last; anything before it the client wrote.
            std::string forwarded = req.get_header_value("X-Forwarded-For");
            // Without a comma rfind gives npos, and npos + 1 is 0, so the whole text is kept. "x,
            // y " becomes " y " here and "y" once trimmed below; if only blanks are left, the
            // socket's address stays.
            forwarded = forwarded.substr(forwarded.rfind(',') + 1);
            const std::size_t first = forwarded.find_first_not_of(' ');
            if (first != std::string::npos) r.client = forwarded.substr(first, forwarded.find_last_not_of(' ') - first + 1);
        }
        Response out;
        const bool api_ = Api::answers(r.path);
        if (api_) {
            out = api.handle(r);
        } else if (r.method != "GET" && r.method != "HEAD") {
            out.status = 405;
            out.body = nlohmann::json{{"error", "The page's files are only read (GET)."}}.dump();
            out.headers.emplace_back("Allow", "GET, HEAD");
        } else if (page) {
            out = page->serve(r.path, req.get_header_value("If-None-Match"));
        } else {
            out.status = 404;
            out.contentType = "text/plain; charset=utf-8";
            out.body = "This server serves no page (see --page).\n";
        }
        res.status = out.status;
        for (const auto& [name, value] : out.headers) res.set_header(name, value);
        res.set_header("X-Content-Type-Options", kNoSniff);
        if (api_) res.set_header("Content-Security-Policy", kApiPolicy);
        // An empty body sets no content and so no Content-Type; if the status is 400 or more, the
        // error handler below then fills in a sentence.
        if (!out.body.empty()) res.set_content(std::move(out.body), out.contentType);
        if (accessLog && log) {
            // Measures the work of this handler, not the sending of the answer. The line reads
            // like "GET /api/v1/levels 200 1.3 ms"; the query is not part of r.path and so is not
            // logged.
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            char line[64];
            std::snprintf(line, sizeof line, " %d %.1f ms", out.status, ms);
            log(r.method + " " + r.path + line);
        }
    };
    const std::string any = ".*";
    // The library sends HEAD requests to the Get handlers too. The methods the server has no use
    // for are registered as well, so that they get their refusal from the handler above.
    s.Get(any, handler);
    s.Post(any, handler);
    s.Put(any, handler);
    s.Patch(any, handler);
    s.Delete(any, handler);
    s.Options(any, handler);
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for every answer of 400 or more, including those the handlers
        // made, so only an empty body is filled in; otherwise the API's own sentences would be
        // overwritten.
        if (res.body.empty()) errorBody(res, libraryError(res.status));
        res.set_header("X-Content-Type-Options", kNoSniff);
    });
    s.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr e) {
        std::string what = "an exception";
        try {
            // Throwing it again is the way to reach the message inside an exception_ptr. The
            // message goes to the log alone; the client gets a general sentence.
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
        }
        if (log) log(req.method + " " + req.path + ": " + what);
        res.status = 500;
        errorBody(res, "The server failed to answer; its operator has been told.");
    });
}

// Defined here because unique_ptr needs the whole of Impl to delete it, and the header only
// declares it.
HttpServer::~HttpServer() = default;

bool HttpServer::bind(std::string& error) {
    if (options_.port == 0) {
        port_ = impl_->bind_to_any_port(options_.host);
    } else {
        // A failure becomes -1, as bind_to_any_port gives it, so one check below serves both ways.
        port_ = impl_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    if (port_ < 0) {
        error = "cannot listen on " + options_.host + " port " + std::to_string(options_.port) +
                " (in use, or not an address of this machine)";
        return false;
    }
    ::listen(impl_->listeningSocket(), kListenBacklog);
    return true;
}

// Needs a bind() that succeeded first; it then blocks the calling thread until stop() is called
// from another.
bool HttpServer::run() { return impl_->listen_after_bind(); }

void HttpServer::stop() { impl_->stop(); }

}  // namespace quill::server
