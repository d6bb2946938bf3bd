// Secrets.cpp — see Secrets.h.
#include "server/Secrets.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "links/Packing.h"
#include "record/Sha256.h"

namespace quill::server {

// Makes secrets from the kernel's random bytes as base64url text, and hashes and compares them,
// keeping no state between calls.
constexpr std::size_t kSecretBytes = 32;

std::string randomText(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = getrandom(bytes.data() + got, count - got, 0);
        // A signal can interrupt the call and a read can come back short, so the loop goes on from
        // `got` until `count` bytes are there.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the kernel gave no random bytes");
        got += static_cast<std::size_t>(n);
    }
    return packing::toBase64(bytes);
}

std::string newSecret() { return randomText(kSecretBytes); }

std::string secretHash(const std::string& secret) { return sha256Hex(secret); }

bool sameSecretHash(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differences are gathered with OR and judged after the last byte, so no mismatch ends the
    // loop early.
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace quill::server
