#pragma once

#include <cstddef>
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

class PasswordHasher {
  public:
    explicit PasswordHasher(Argon2Cost cost);

    std::string hash(const std::string& password) const;
    bool verify(const std::string& encoded, const std::string& password) const;
    bool needs_rehash(const std::string& encoded) const;
    // Spends the time of one verification, for sign-ins with an unknown e-mail.
    void verify_dummy(const std::string& password) const;

  private:
    Argon2Cost cost_;
    std::string dummy_;
};

}  // namespace quillory
