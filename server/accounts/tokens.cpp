/*
 * Makes random tokens and SHA-256 digests, both written as lowercase hex, and compares secrets in
 * a time that does not depend on where they differ.
 */
#include "server/accounts/tokens.hpp"

#include <sodium.h>

#include <vector>

namespace quillory {

namespace {
std::string hex_of(const unsigned char* data, std::size_t size) {
    // sodium_bin2hex also writes a terminating zero, so 32 bytes need 65 characters; pop_back()
    // then leaves 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}
}  // namespace

std::string random_hex(std::size_t bytes) {
    std::vector<unsigned char> random(bytes);
    randombytes_buf(random.data(), random.size());
    return hex_of(random.data(), random.size());
}

std::string new_token() {
    return random_hex(32);
}

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hex_of(digest, sizeof digest);
}

bool same_secret(const std::string& a, const std::string& b) {
    // sodium_memcmp reads the same number of bytes from both sides, so unequal sizes must be ruled
    // out first.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace quillory
