#include "server/accounts/password_hasher.hpp"

#include <sodium.h>

#include <stdexcept>

namespace quillory {

PasswordHasher::PasswordHasher(Argon2Cost cost) : cost_(cost) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    dummy_ = hash(std::string(reinterpret_cast<const char*>(random), sizeof random));
}

std::string PasswordHasher::hash(const std::string& password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost_.passes,
                              cost_.memory_kib * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool PasswordHasher::verify(const std::string& encoded, const std::string& password) const {
    return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHasher::needs_rehash(const std::string& encoded) const {
    return crypto_pwhash_str_needs_rehash(encoded.c_str(), cost_.passes, cost_.memory_kib * 1024) !=
           0;
}

void PasswordHasher::verify_dummy(const std::string& password) const {
    static_cast<void>(verify(dummy_, password));
}

}  // namespace quillory
