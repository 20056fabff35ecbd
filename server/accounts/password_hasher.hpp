#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace quillory {

// argon2id through libsodium. The encoded hash carries its own memory and pass counts, so
// raising the cost later re-hashes each password at its owner's next sign-in.
struct Argon2Cost {
    static constexpr std::size_t kDefaultMemoryKib = 19 * 1024;
    static constexpr unsigned long long kDefaultPasses = 2;
    std::size_t memory_kib = kDefaultMemoryKib;
    unsigned long long passes = kDefaultPasses;
};

// One hash or check in the calling thread; nullopt when libsodium is out of memory.
std::optional<std::string> argon2id_hash(const std::string& password, const Argon2Cost& cost);
bool argon2id_verify(const std::string& encoded, const std::string& password);

class HashProcesses;

class PasswordHasher {
  public:
    // With processes > 0 the hashes run in that many child processes (see HashProcesses),
    // started here: construct it before the process starts any thread.
    explicit PasswordHasher(Argon2Cost cost, std::size_t processes = 0);
    ~PasswordHasher();

    std::string hash(const std::string& password) const;
    bool verify(const std::string& encoded, const std::string& password) const;
    bool needs_rehash(const std::string& encoded) const;
    // Spends the time of one verification, for sign-ins with an unknown e-mail.
    void verify_dummy(const std::string& password) const;

  private:
    Argon2Cost cost_;
    std::string dummy_;
    std::unique_ptr<HashProcesses> processes_;
};

}  // namespace quillory
