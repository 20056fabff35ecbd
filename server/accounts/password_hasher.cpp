/*
 * Hashes and checks passwords with argon2id, in the calling thread or, when the constructor is
 * given a process count above zero, through child processes. The two free functions call
 * libsodium; the class picks the route by whether processes_ is set and turns a hash that failed
 * into an exception. Construction comes first, since it starts libsodium and prepares the hash
 * that verify_dummy() checks against.
 */
#include "server/accounts/password_hasher.hpp"

#include <sodium.h>

#include <stdexcept>

#include "server/accounts/hash_processes.hpp"

namespace quillory {

std::optional<std::string> argon2id_hash(const std::string& password, const Argon2Cost& cost) {
    char out[crypto_pwhash_STRBYTES];
    // libsodium takes the memory limit in bytes: the default 19 * 1024 KiB becomes 19922944.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.passes,
                              cost.memory_kib * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool argon2id_verify(const std::string& encoded, const std::string& password) {
    return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

PasswordHasher::PasswordHasher(Argon2Cost cost, std::size_t processes) : cost_(cost) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    // processes_ is still null here, so this hash is made in the calling thread. It uses cost_, so
    // a dummy check costs as much as checking a hash made by hash().
    dummy_ = hash(std::string(reinterpret_cast<const char*>(random), sizeof random));
    if (processes > 0) processes_ = std::make_unique<HashProcesses>(processes);
}

PasswordHasher::~PasswordHasher() = default;

std::string PasswordHasher::hash(const std::string& password) const {
    const std::optional<std::string> encoded =
        processes_ ? processes_->hash(password, cost_) : argon2id_hash(password, cost_);
    if (!encoded) throw std::runtime_error("out of memory while hashing a password");
    return *encoded;
}

bool PasswordHasher::verify(const std::string& encoded, const std::string& password) const {
    return processes_ ? processes_->verify(encoded, password) : argon2id_verify(encoded, password);
}

bool PasswordHasher::needs_rehash(const std::string& encoded) const {
    // Any nonzero result counts, including the -1 libsodium gives for a string it cannot parse.
    return crypto_pwhash_str_needs_rehash(encoded.c_str(), cost_.passes, cost_.memory_kib * 1024) !=
           0;
}

void PasswordHasher::verify_dummy(const std::string& password) const {
    static_cast<void>(verify(dummy_, password));
}

}  // namespace quillory
