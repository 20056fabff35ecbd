#include "server/accounts/password_policy.hpp"

#include <cstddef>
// crack.h uses size_t without including its header.
#include <crack.h>

#include <mutex>
#include <stdexcept>

#include "server/accounts/account_rules.hpp"

namespace quillory {

namespace {

constexpr std::size_t kMinPasswordCharacters = 8;
constexpr std::size_t kMaxPasswordBytes = 1024;

// Debian's variant reports a dictionary it cannot read instead of ending the process, as
// FascistCheck does. cracklib keeps its state in globals: one check at a time.
std::optional<std::string> cracklib_verdict(const std::string& password) {
    static std::mutex one_at_a_time;
    const std::lock_guard lock(one_at_a_time);
    char message[256] = "";
    if (__DEBIAN_SPECIFIC__SafeFascistCheck(password.c_str(), GetDefaultCracklibDict(), message,
                                            sizeof message) == 0)
        throw std::runtime_error(std::string("cannot read the password dictionary: ") + message);
    if (message[0] == '\0') return std::nullopt;
    return std::string(message);
}

}  // namespace

std::optional<std::string> password_problem(const std::string& password) {
    if (character_count(password) < kMinPasswordCharacters)
        return "Use a password of at least 8 characters.";
    if (password.size() > kMaxPasswordBytes) return "That password is too long.";
    if (const std::optional<std::string> verdict = cracklib_verdict(password))
        return "That password is too easy to guess (" + *verdict + "). Please choose another.";
    return std::nullopt;
}

void check_password_dictionary() {
    static_cast<void>(cracklib_verdict("a probe of the dictionary"));
}

}  // namespace quillory
