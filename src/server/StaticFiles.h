// StaticFiles.h — the page's files, served from its build folder (tools/web/build.sh):
// only regular files inside the folder (no "..", no link out of it), each with its type,
// "X-Content-Type-Options: nosniff", a Content-Security-Policy (on a page: scripts only
// from the server and the page's own inline scripts, named by their SHA-256), and an ETag
// that a browser's copy is checked against (304). Files are read once and kept until
// they change on disk (a new build in place is served at once).
//
// Called by the HTTP server for every path the API does not answer.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/Api.h"

namespace quill::server {

// What every answer of the server says about itself besides its policy.
constexpr const char* kNoSniff = "nosniff";
// The policy of the API's answers (JSON, never a document).
constexpr const char* kApiPolicy = "default-src 'none'; frame-ancestors 'none'";

class StaticFiles {
public:
    explicit StaticFiles(std::string root);

    // The file at a request's path ("/" is index.html), or a 404; `ifNoneMatch` is the
    // request's If-None-Match.
    Response serve(const std::string& path, const std::string& ifNoneMatch);
    const std::string& root() const { return root_; }

    // The policy of a page whose inline scripts are these (their text between the tags).
    static std::string pagePolicy(const std::string& html);

private:
    struct File {
        long long size = 0, modified = 0;
        std::shared_ptr<const std::string> bytes;
        std::string type, etag, policy;
    };

    std::string root_;
    std::mutex mutex_;
    std::unordered_map<std::string, File> files_;
};

}  // namespace quill::server
