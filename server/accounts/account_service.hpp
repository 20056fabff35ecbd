#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/accounts/password_hasher.hpp"
#include "server/accounts/sign_in_throttle.hpp"
#include "server/store/store.hpp"

namespace quillory {

struct AccountPolicy {
    std::int64_t session_idle_seconds = 30LL * 24 * 3600;
    // However often it is used, a session ends this long after its sign-in.
    std::int64_t session_max_seconds = 30LL * 24 * 3600;
    ThrottlePolicy throttle;
};

// Registration, sign-in, sign-out, password changes and the token check of every signed-in
// route. `address` is the client's, for the sign-in throttle.
class AccountService {
  public:
    AccountService(Store& store, const PasswordHasher& hasher, AccountPolicy policy)
        : store_(store), hasher_(hasher), policy_(policy), throttle_(store, policy.throttle) {}

    nlohmann::json register_account(const nlohmann::json& body, std::int64_t now);
    nlohmann::json login(const nlohmann::json& body, const std::string& address, std::int64_t now);
    // The current password and a new one; every other session of the account ends, the
    // token's own goes on.
    nlohmann::json change_password(const std::string& token, const nlohmann::json& body,
                                   const std::string& address, std::int64_t now);
    void logout(const std::string& token, std::int64_t now);
    // The account of a bearer token; 401 when it is missing, unknown, revoked or expired.
    User authenticate(const std::string& token, std::int64_t now);
    // The same check on a session the route read itself, with its own rows in the same query.
    User admit(const std::string& token_hash, const Store::SignedIn* found, std::int64_t now);
    // The stored form of a bearer token; 401 when there is none.
    static std::string token_hash(const std::string& token);
    std::optional<User> optional_user(const std::string& token, std::int64_t now);

  private:
    Session new_session(const nlohmann::json& body, std::int64_t now, std::string& token) const;

    Store& store_;
    const PasswordHasher& hasher_;
    AccountPolicy policy_;
    SignInThrottle throttle_;
};

// 400 with the reason when a new password will not do.
void check_new_password(const std::string& password);

nlohmann::json user_json(const User& user);

}  // namespace quillory
