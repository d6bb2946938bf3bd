// StaticFiles.cpp — see StaticFiles.h.
#include "server/StaticFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "record/Sha256.h"

namespace quill::server {
namespace {

// The page's policy without its inline scripts: everything from the server itself;
// WebAssembly compiled (wasm-unsafe-eval: no JavaScript eval); the styles the page writes
// inline; the pictures and sounds Emscripten's loader makes from memory (data:, blob:);
// framed only by itself (the editor frames the page); no plugins, no other base.
const char* const kPolicyHead = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
// The head stops inside script-src, so that script hashes can be added there; the leading "; " of
// the tail ends that directive.
const char* const kPolicyTail =
    "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; media-src 'self' data: blob:; "
    "connect-src 'self'; worker-src 'self'; frame-src 'self'; frame-ancestors 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'self'";

std::string typeOf(const std::string& path) {
    static const std::unordered_map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".png", "image/png"},
        {".webm", "audio/webm"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".ttf", "font/ttf"},
        {".ico", "image/x-icon"},
    };
    // The extension is matched as written, with its case, and an unknown one is sent as plain
    // bytes.
    const auto found = types.find(std::filesystem::path(path).extension().string());
    return found == types.end() ? "application/octet-stream" : found->second;
}

// Standard base64 (with padding) of the bytes that hex digits spell.
std::string base64OfHex(const std::string& hex) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    // Two digits make one byte, "4d" giving 0x4d; a lone last digit is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Each group of up to three bytes becomes 24 bits and four characters, of which n + 1
        // carry data and the rest are "=". The single byte 0x4d gives v = 0x4d0000, then indexes
        // 19 and 16, so "TQ==". A SHA-256 of 32 bytes ends in a group of two and so in one "=".
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

Response notFound(const std::string&) {
    Response r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "There is no such file on this server.\n";  // (nothing of the request echoed)
    return r;
}

}  // namespace

StaticFiles::StaticFiles(std::string root) : root_(std::move(root)) {}

// Adds one hash for each inline script. The browser hashes the exact text between the tags, so
// spaces and line breaks count and nothing may be trimmed here or altered in the page afterwards.
// Scripts with a src are left to 'self', and a tag that is never closed ends the scan.
std::string StaticFiles::pagePolicy(const std::string& html) {
    std::string policy = kPolicyHead;
    for (std::size_t at = 0; (at = html.find("<script", at)) != std::string::npos;) {
        const std::size_t open = html.find('>', at);
        if (open == std::string::npos) break;
        const std::size_t close = html.find("</script>", open);
        if (close == std::string::npos) break;
        if (html.substr(at, open - at).find(" src=") == std::string::npos)
            policy += " 'sha256-" + base64OfHex(sha256Hex(html.substr(open + 1, close - open - 1))) + "'";
        // Resuming at the closing tag is enough to move on, since "</script>" does not match
        // "<script".
        at = close;
    }
    return policy + kPolicyTail;
}

Response StaticFiles::serve(const std::string& path, const std::string& ifNoneMatch) {
    // Only plain names below the root: no "..", no empty or hidden parts.
    std::string relative = path == "/" || path.empty() ? "index.html" : path.substr(1);
    if (!relative.empty() && relative.back() == '/') relative += "index.html";
    // Walks the parts between slashes. In "a//b" the second part starts and ends at 2 and is
    // refused as empty; a part starting with a dot is refused too, which covers "..". The `<=`
    // lets an empty path enter the loop and be refused.
    for (std::size_t at = 0; at <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', at), relative.size());
        if (end == at || relative[at] == '.') return notFound(path);
        at = end + 1;
    }
    // A zero byte would cut the name short in `c_str()`, so stat would look at another file than
    // the one named by `relative`.
    if (relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos) return notFound(path);

    const std::string full = root_ + "/" + relative;
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return notFound(path);
    // Kept in nanoseconds, so that two builds within one second can still be told apart.
    const long long modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    File file;
    {
        // The lock covers only the lookup and the copy, which shares the bytes through their
        // pointer. Reading and hashing happen outside it, so a slow file does not hold up other
        // requests; two threads may both read a new file, and the later one's entry stays.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = files_.find(relative);
        if (found != files_.end() && found->second.size == st.st_size && found->second.modified == modified)
            file = found->second;
    }
    if (!file.bytes) {
        // A link pointing out of the folder is not served (asked again whenever the file
        // it names has changed).
        std::error_code ec;
        const std::string real = std::filesystem::canonical(full, ec).string();
        const std::string realRoot = std::filesystem::canonical(root_, ec).string();
        // The slash is part of the comparison: with the root /srv/web, a link into /srv/web2 would
        // otherwise pass.
        if (ec || real.compare(0, realRoot.size() + 1, realRoot + "/") != 0) return notFound(path);
        std::ifstream in(full, std::ios::binary);
        auto bytes = std::make_shared<std::string>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return notFound(path);
        // Size and time come from the stat made before the read, so a file changed after that stat
        // no longer matches its entry and is read again.
        file.size = st.st_size;
        file.modified = modified;
        file.type = typeOf(relative);
        // The quotes belong to the tag, and the comparison with If-None-Match below includes them.
        file.etag = "\"" + sha256Hex(*bytes).substr(0, 32) + "\"";
        file.policy = file.type.rfind("text/html", 0) == 0 ? pagePolicy(*bytes) : std::string(kPolicyHead) + kPolicyTail;
        file.bytes = std::move(bytes);
        std::lock_guard<std::mutex> lock(mutex_);
        files_[relative] = file;
    }

    Response r;
    r.contentType = file.type;
    // "no-cache" lets a browser keep its copy but makes it ask each time, which is what lets a new
    // build show at once.
    r.headers = {{"Content-Security-Policy", file.policy}, {"Cache-Control", "no-cache"}, {"ETag", file.etag}};
    // Only this exact tag gets the short answer; any other value, a list of tags included, gets
    // the whole body.
    if (ifNoneMatch == file.etag) {
        r.status = 304;
        return r;
    }
    r.body = *file.bytes;
    return r;
}

}  // namespace quill::server
