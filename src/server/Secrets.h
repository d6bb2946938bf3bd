// Secrets.h — a player's secret: 32 random bytes from the kernel, written in base64url
// (43 characters), given to the player once. The server keeps only its SHA-256: for a
// secret of 256 random bits a fast hash is as strong as a slow password hash (which
// exists to slow down guessing a password people chose; no one can guess 2^256), and it
// lets a check cost microseconds. Checks compare the hashes in constant time.
#pragma once

#include <string>

namespace quill::server {

// A new secret. Throws std::runtime_error when the kernel gives no random bytes.
std::string newSecret();
// Random bytes as base64url, for other keys the server makes (the visitors' salt).
std::string randomText(std::size_t bytes);
// The hash the store keeps of a secret.
std::string secretHash(const std::string& secret);
// The same bytes, in a time that does not depend on where they differ.
bool sameSecretHash(const std::string& a, const std::string& b);

}  // namespace quill::server
