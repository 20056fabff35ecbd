/*
 * Turns registration, sign-in, password change and sign-out requests into store operations, and
 * admits bearer tokens. A client gets the plain token once, in the answer to registration or
 * sign-in, while the session record carries only its SHA-256 hash; later requests are matched by
 * hashing the token again. Refusals leave as ServiceError with an HTTP status, so code after a
 * check can rely on it having passed. The caller supplies the time, which keeps one request on a
 * single clock reading.
 */
#include "server/accounts/account_service.hpp"

#include "server/accounts/account_rules.hpp"
#include "server/accounts/password_policy.hpp"
#include "server/accounts/tokens.hpp"
#include "server/accounts/username_rules.hpp"
#include "server/json_fields.hpp"
#include "server/store/identifier_key.hpp"

namespace quillory {

namespace {

constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::size_t kMaxNameCharacters = 100;
constexpr std::size_t kMaxEmailBytes = 254;
constexpr std::int64_t kTouchEverySeconds = 60;
constexpr const char* kWrongCredentials = "Wrong email or password.";

// The limit counts code points, not bytes, so 100 accented letters still fit. The text in what
// goes straight into the message the user reads.
void check_name(const std::string& value, const char* what, bool may_be_empty) {
    if (!may_be_empty && value.empty())
        throw ServiceError(400, std::string("Enter a ") + what + ".");
    if (character_count(value) > kMaxNameCharacters || has_control_characters(value))
        throw ServiceError(400, std::string("That ") + what + " cannot be used.");
}

void check_username(const std::string& username) {
    check_name(username, "username", false);
    if (const std::optional<std::string> problem = username_problem(username))
        throw ServiceError(400, *problem);
}

void check_birthdate(const std::string& birthdate, std::int64_t now) {
    // The birthdate is optional, so an empty one is accepted; today's date also passes, since
    // is_after is strict.
    if (birthdate.empty()) return;
    const std::optional<CivilDate> date = parse_date(birthdate);
    if (!date) throw ServiceError(400, "Enter the birthday as YYYY-MM-DD.");
    if (is_after(*date, date_of(now))) throw ServiceError(400, "The birthday is in the future.");
}

}  // namespace

void check_new_password(const std::string& password) {
    if (const std::optional<std::string> problem = password_problem(password))
        throw ServiceError(400, *problem);
}

nlohmann::json user_json(const User& user) {
    return {{"email", user.email},
            {"username", user.username},
            {"display_name", user.display_name},
            {"birthdate", user.birthdate}};
}

// Only builds the record: nothing is stored, and user_id is left for the caller or the store to
// settle. The plain token leaves through the out parameter because the session itself keeps just
// the hash.
Session AccountService::new_session(const nlohmann::json& body, std::int64_t now,
                                    std::string& token) const {
    Session session;
    session.device_id = text_member(body, "device_id", false);
    session.device_name = text_member(body, "device_name", false);
    check_name(session.device_id, "device id", true);
    check_name(session.device_name, "device name", true);
    token = new_token();
    session.token_hash = sha256_hex(token);
    session.created_at = now;
    session.last_seen = now;
    return session;
}

// Input is checked in full before the store is asked about clashes and before the password is
// hashed, so a malformed request ends early. The account and its first session go to the store in
// one call, and the new user is signed in at once.
nlohmann::json AccountService::register_account(const nlohmann::json& body, std::int64_t now) {
    User user;
    user.email = text_member(body, "email", true);
    user.username = text_member(body, "username", true);
    user.display_name = text_member(body, "display_name", false);
    user.birthdate = text_member(body, "birthdate", false);
    const std::string password = text_member(body, "password", true);
    std::string token;
    const Session session = new_session(body, now, token);
    if (user.email.size() > kMaxEmailBytes || !looks_like_email(user.email))
        throw ServiceError(400, "Enter a valid email address.");
    check_username(user.username);
    check_name(user.display_name, "display name", true);
    if (user.display_name.empty()) user.display_name = user.username;
    check_birthdate(user.birthdate, now);
    check_new_password(password);

    // Throws for a taken e-mail or username and returns quietly otherwise, so the code after a
    // call runs only when neither was reported.
    const auto clash = [&](Store::Taken taken) {
        if (taken == Store::Taken::email)
            throw ServiceError(409, "An account with this email already exists.");
        if (taken == Store::Taken::username) throw ServiceError(409, "That username is taken.");
    };
    clash(store_.taken(user.email, user.username));
    user.password_hash = hasher_.hash(password);
    user.created_at = now;
    // Two registrations of one e-mail at once both pass the check above; the unique index
    // lets one through and the other fails here, and must hear 409 rather than 500.
    std::optional<std::int64_t> created;
    try {
        created = store_.create_account(user, session);
    } catch (const std::exception&) {
        // Ask again what is taken: if a rival registration won, this throws the 409. If nothing
        // clashes, the failure had another cause and the original exception goes on.
        clash(store_.taken(user.email, user.username));
        throw;
    }
    // An empty result is a refusal without an exception. The second look finds which value
    // clashed, and the e-mail message is the fallback when it finds none.
    if (!created) {
        clash(store_.taken(user.email, user.username));
        throw ServiceError(409, "An account with this email already exists.");
    }
    return {{"ok", true}, {"token", token}, {"user", user_json(user)}};
}

// An unknown e-mail, a wrong password and an overlong password all get the same 403 text, so the
// answer does not tell which accounts exist. The session built at the start counts for nothing
// until add_session stores it.
nlohmann::json AccountService::login(const nlohmann::json& body, const std::string& address,
                                     std::int64_t now) {
    const std::string email = text_member(body, "email", true);
    const std::string password = text_member(body, "password", true);
    std::string token;
    Session session = new_session(body, now, token);
    // The attempt begins before any credential is examined, and succeeded() is reached only after
    // the password verified. The folded e-mail is the key, so spellings that fold alike share one
    // count.
    const SignInThrottle::Attempt attempt = throttle_.begin("login", fold_key(email), address, now);
    // Checked ahead of the hasher, so an enormous password costs no hashing work.
    if (password.size() > kMaxPasswordBytes) throw ServiceError(403, kWrongCredentials);
    const std::optional<User> user = store_.user_by_email(email);
    if (!user) {
        // Spend hashing work here too; otherwise a quick refusal would reveal that the e-mail has
        // no account.
        hasher_.verify_dummy(password);
        throw ServiceError(403, kWrongCredentials);
    }
    if (!hasher_.verify(user->password_hash, password)) throw ServiceError(403, kWrongCredentials);
    // Sign-in has the plain password at hand, which a new hash needs, so an outdated hash is
    // replaced here once the password has proved right.
    if (hasher_.needs_rehash(user->password_hash))
        store_.set_password_hash(user->id, hasher_.hash(password));
    throttle_.succeeded(attempt);
    session.user_id = user->id;
    store_.add_session(session);
    return {{"ok", true}, {"token", token}, {"user", user_json(*user)}};
}

nlohmann::json AccountService::change_password(const std::string& token, const nlohmann::json& body,
                                               const std::string& address, std::int64_t now) {
    const std::string hash = token_hash(token);
    const User user = authenticate(token, now);
    const std::string current = text_member(body, "current_password", true);
    const std::string replacement = text_member(body, "new_password", true);
    // Comes before the throttle, so an unacceptable new password does not use up an attempt at the
    // current one.
    check_new_password(replacement);
    // A stolen token must not become a way to guess the password it lacks.
    const SignInThrottle::Attempt attempt =
        throttle_.begin("password", std::to_string(user.id), address, now);
    if (current.size() > kMaxPasswordBytes || !hasher_.verify(user.password_hash, current))
        throw ServiceError(403, "The current password is wrong.");
    throttle_.succeeded(attempt);
    // The caller's own token hash goes along so that the store can tell the session to keep from
    // those to end.
    const int ended = store_.replace_password(user.id, hasher_.hash(replacement), hash);
    return {{"ok", true}, {"ended_sessions", ended}};
}

void AccountService::logout(const std::string& token, std::int64_t now) {
    // Called for its exception alone: a token that is no longer valid gets 401 instead of a silent
    // success.
    static_cast<void>(authenticate(token, now));
    store_.revoke_session(token_hash(token));
}

std::string AccountService::token_hash(const std::string& token) {
    if (token.empty()) throw ServiceError(401, "Sign in first.");
    return sha256_hex(token);
}

User AccountService::authenticate(const std::string& token, std::int64_t now) {
    const std::string hash = token_hash(token);
    const std::optional<Store::SignedIn> found = store_.signed_in(hash);
    return admit(hash, found ? &*found : nullptr, now);
}

// Takes a row the caller has already read, or null when there was none, which is refused like a
// revoked session. The hash is compared again here, so a row that belongs to another token is not
// admitted. Both limits are inclusive: with a maximum of 2592000 seconds, a session still works at
// that age and ends one second later.
User AccountService::admit(const std::string& hash, const Store::SignedIn* found,
                           std::int64_t now) {
    const Session* session = found ? &found->session : nullptr;
    if (!session || !same_secret(session->token_hash, hash) || session->revoked ||
        now - session->last_seen > policy_.session_idle_seconds ||
        now - session->created_at > policy_.session_max_seconds)
        throw ServiceError(401, "Your session has ended. Please sign in again.");
    // Writing on every request would make every read a write; a minute's slack is enough
    // for an idle time counted in days.
    if (now - session->last_seen >= std::min(kTouchEverySeconds, policy_.session_idle_seconds / 2))
        store_.touch_session(hash, now);
    return found->user;
}

// No token means an anonymous caller, but a token that fails the check still throws 401 and is not
// treated as anonymous.
std::optional<User> AccountService::optional_user(const std::string& token, std::int64_t now) {
    if (token.empty()) return std::nullopt;
    return authenticate(token, now);
}

}  // namespace quillory
