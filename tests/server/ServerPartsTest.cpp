// ServerPartsTest.cpp — the server's parts on their own: token buckets, the verifier
// pool's bounded line, the page's files (what is served and what is not; the policy
// that names the page's inline scripts), the secrets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <future>

#include "TempDir.h"
#include "record/Sha256.h"
#include "server/RateLimiter.h"
#include "server/Secrets.h"
#include "server/StaticFiles.h"
#include "server/VerifierPool.h"

namespace quill::server {
namespace {

TEST(RateLimiterTest, ABucketRefillsAtItsRateUpToItsBurst) {
    // take() gives the seconds to wait, and 0 means that a token was taken. The time is passed in
    // by the caller, so the test needs no sleeping.
    RateLimiter limiter(0.5, 2);  // one token every two seconds, two at most
    EXPECT_EQ(limiter.take("a", 0), 0);
    EXPECT_EQ(limiter.take("a", 0), 0);
    EXPECT_EQ(limiter.take("a", 0), 2) << "the next token in two seconds";
    // One second has brought back half a token and the other half takes one second more. Being
    // refused cost nothing, or the wait would be longer.
    EXPECT_EQ(limiter.take("a", 1), 1);
    EXPECT_EQ(limiter.take("b", 1), 0) << "each key has its own bucket";
    EXPECT_EQ(limiter.take("a", 2), 0);
    // The 98 seconds since the last take would make 49 tokens; the bucket holds two, so the third
    // take here has to wait.
    EXPECT_EQ(limiter.take("a", 100), 0);
    EXPECT_EQ(limiter.take("a", 100), 0);
    EXPECT_GT(limiter.take("a", 100), 0) << "a long wait fills no more than the burst";
    // A rate of zero means no limit, not that nothing passes.
    RateLimiter none(0, 0);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(none.take("a", 0), 0);
}

TEST(RateLimiterTest, AFloodOfNewKeysIsBounded) {
    RateLimiter limiter(1, 1);
    // Each key spends its only token at time 0. Were k1 still remembered, it would have half a
    // token at 0.5 and be told to wait; getting 0 shows that its bucket was dropped.
    for (std::size_t i = 0; i < kMaxRateKeys + 10; ++i) limiter.take("k" + std::to_string(i), 0);
    // (No assertion on memory: the map was swept at its bound; a key met again starts full.)
    EXPECT_EQ(limiter.take("k1", 0.5), 0);
}

TEST(VerifierPoolTest, AtMostOneJobAThreadAndTheLineAreTaken) {
    VerifierPool pool(2, 1);
    // A gate that keeps all three jobs unfinished, so the count of places does not depend on
    // timing.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::vector<std::future<int>> taken;
    for (int i = 0; i < 3; ++i) {
        auto f = pool.submit([started, i] {
            started.wait();
            return i;
        });
        ASSERT_TRUE(f) << i;
        taken.push_back(std::move(*f));
    }
    // A full pool gives back an empty result at once instead of making the caller wait.
    EXPECT_FALSE(pool.submit([] { return 9; })) << "two verifying, one waiting: the line is full";
    // Waiting jobs count as busy too: two running and one in line.
    EXPECT_EQ(pool.busy(), 3);
    go.set_value();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(taken[static_cast<std::size_t>(i)].get(), i);
    auto after = pool.submit([] { return 7; });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->get(), 7);
}

TEST(VerifierPoolTest, AJobThatThrowsGivesItsErrorToItsCaller) {
    VerifierPool pool(1, 0);
    auto f = pool.submit([]() -> int { throw std::runtime_error("broken"); });
    ASSERT_TRUE(f);
    EXPECT_THROW(f->get(), std::runtime_error);
    // With one thread and no line, this job is taken only if the failed one has given back its
    // place by the time its error reached the caller.
    auto g = pool.submit([] { return 1; });
    ASSERT_TRUE(g);
    EXPECT_EQ(g->get(), 1) << "the verifier goes on";
}

std::string header(const Response& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
        if (n == name) return v;
    return "";
}

TEST(StaticFilesTest, OnlyFilesInsideTheFolderAreServedWithTheirTypeAndPolicy) {
    testsupport::TempDir dir;
    const std::string page = "<html><script>let a = 1;</script><script src=\"x.js\"></script><script>b()</script></html>";
    dir.write("index.html", page);
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    dir.write("quillibrant.wasm", std::string("\0asm", 4));
    dir.write(".secret", "no");
    std::filesystem::create_directories(dir.path() / "sounds");
    dir.write("sounds/ding.webm", "webm");
    testsupport::TempDir outside;
    outside.write("passwd", "root");
    // The link lies inside the folder but leads out of it, so looking at the path's text alone
    // would not be enough to refuse it.
    std::filesystem::create_symlink(outside.path() / "passwd", dir.path() / "out.txt");
    StaticFiles files(dir.path().string());

    const Response index = files.serve("/", "");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, page);
    EXPECT_EQ(index.contentType, "text/html; charset=utf-8");
    const std::string policy = header(index, "Content-Security-Policy");
    // Each inline script by its hash (as `echo -n 'let a = 1;' | openssl sha256 -binary | base64`).
    EXPECT_NE(policy.find("'sha256-xY6QKfH9PRsQnLz56nj6MBwiK5oHg+im1Jkpdp1x/Ck='"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-"), std::string::npos);
    EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
    EXPECT_EQ(files.serve("/quillibrant.wasm", "").contentType, "application/wasm");
    EXPECT_EQ(files.serve("/sounds/ding.webm", "").body, "webm");

    const std::string etag = header(index, "ETag");
    // "/" and "/index.html" are the same file and share one tag.
    EXPECT_EQ(files.serve("/index.html", etag).status, 304);
    dir.write("index.html", page + "<!-- rebuilt -->");
    EXPECT_EQ(files.serve("/index.html", etag).status, 200) << "a file changed on disk is served anew";

    // One of these names a file that is served under its plain path, but a path with "." or ".."
    // parts is refused as it stands. Refused and missing files get the same 404.
    for (const char* path : {"/../" "passwd", "/sounds/../index.html", "/.secret", "/out.txt", "/sounds", "/missing",
                             "//index.html", "/sounds/./ding.webm"})
        EXPECT_EQ(files.serve(path, "").status, 404) << path;
}

TEST(StaticFilesTest, ThePolicyNamesEveryInlineScriptAndNoOther) {
    const std::string policy = StaticFiles::pagePolicy("<script>a</script><script type=\"x\">b</script><script src=y></script>");
    EXPECT_NE(policy.find("'sha256-"), std::string::npos);
    std::size_t hashes = 0;
    // Stepping one past each match keeps the search from finding it again. The script with a src
    // has no text of its own to hash, so three scripts make two hashes.
    for (std::size_t at = 0; (at = policy.find("'sha256-", at)) != std::string::npos; ++at) ++hashes;
    EXPECT_EQ(hashes, 2u);
}

TEST(SecretsTest, SecretsAreLongRandomAndKeptOnlyAsTheirHash) {
    const std::string a = newSecret(), b = newSecret();
    // 43 characters are what 32 bytes make in URL-style base64 without padding.
    EXPECT_EQ(a.size(), 43u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
    EXPECT_EQ(secretHash(a), sha256Hex(a));
    EXPECT_TRUE(sameSecretHash(secretHash(a), secretHash(a)));
    EXPECT_FALSE(sameSecretHash(secretHash(a), secretHash(b)));
    // An empty stored hash matches no secret.
    EXPECT_FALSE(sameSecretHash(secretHash(a), ""));
}

}  // namespace
}  // namespace quill::server
