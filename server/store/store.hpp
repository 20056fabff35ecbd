#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/store/connection_pool.hpp"
#include "server/store/migrations.hpp"
#include "server/store/records.hpp"

namespace quillory {

// Every query the service makes, with bound parameters only. Thread-safe: each call leases
// its own connection, so the handlers above keep no state between requests.
class Store {
  public:
    Store(const std::string& url, std::size_t connections)
        : pool_(url, connections), library_query_(signed_in_library_query()) {}

    const std::string& engine() const { return pool_.engine(); }
    int migrate(int up_to = latest_schema_version());
    int schema_version();

    // Accounts. create_account grants the free packs and opens the first session in the
    // same transaction; it returns nullopt when the e-mail or username is taken.
    enum class Taken { none, email, username };
    Taken taken(const std::string& email, const std::string& username);
    std::optional<std::int64_t> create_account(const User& user, const Session& session);
    // The account of an e-mail compared by its folded key. Accounts that shared a folded key
    // when folding came in are told apart by the key of the first schema, as they were then;
    // an e-mail that matches several of them by folding alone matches none.
    std::optional<User> user_by_email(const std::string& email);
    std::vector<User> users();
    void set_password_hash(std::int64_t user_id, const std::string& hash);
    // A new password; every session but `keep_token_hash` (may be empty) ends with the old
    // one. Returns the number of sessions ended.
    int replace_password(std::int64_t user_id, const std::string& hash,
                         const std::string& keep_token_hash);
    // Groups of accounts whose e-mails or usernames share a folded key: made before keys
    // were folded, kept as they are for the operator to settle.
    struct IdentifierClash {
        std::string kind;  // "email" or "username"
        std::string key;
        std::vector<User> users;  // oldest first
    };
    std::vector<IdentifierClash> identifier_clashes();
    void delete_user(std::int64_t user_id);

    void add_session(const Session& session);
    // A session with its account, in one query: every signed-in request starts with it.
    struct SignedIn {
        Session session;
        User user;
    };
    std::optional<SignedIn> signed_in(const std::string& token_hash);
    // The library's one query: the session, its account and the account's packs.
    struct SignedInLibrary {
        SignedIn signed_in;
        std::vector<PackInfo> packs;
    };
    std::optional<SignedInLibrary> signed_in_library(const std::string& token_hash);
    void touch_session(const std::string& token_hash, std::int64_t now);
    void revoke_session(const std::string& token_hash);
    int revoke_sessions_of(std::int64_t user_id);

    // Packs.
    void put_pack(const PackInfo& pack, const std::string& archive);
    std::vector<PackInfo> packs_of_app(const std::string& app_slug);
    std::vector<PackInfo> all_packs();
    std::optional<PackInfo> pack(const std::string& slug);
    std::optional<std::string> pack_archive(const std::string& slug);
    // Part of the archive, while the pack still has this content (nullopt once replaced).
    std::optional<std::string> pack_archive_slice(const std::string& slug,
                                                  const std::string& sha256, std::int64_t offset,
                                                  std::size_t length);
    std::vector<PackInfo> owned_packs(std::int64_t user_id);
    bool owns(std::int64_t user_id, const std::string& slug);
    void grant(std::int64_t user_id, const std::string& slug, std::int64_t now);

    // Saves: a new version made by `merge` from the newest stored one. The merge runs outside
    // any transaction and lock; the version is written only if no other upload wrote one in
    // the meantime, otherwise the merge runs again on the newer version. Returns nullopt when
    // the save would be new and the account already keeps `max_saves` others.
    struct MergedSave {
        std::string body;
        std::int64_t uploads = 1;  // that it holds, counted in the rate bucket
    };
    // `hits`: the uploads counted so far in the rate bucket's window.
    using Merge =
        std::function<MergedSave(const std::optional<std::string>& stored, std::int64_t hits)>;
    struct SaveLimits {
        int versions_kept = 0;    // 0: none dropped
        int max_saves = 0;        // 0: no cap
        std::string rate_bucket;  // counted in the write, in the window starting then
        std::int64_t window_start = 0;
    };
    std::optional<std::int64_t> put_save(std::int64_t user_id, const std::string& app_slug,
                                         const Merge& merge, std::int64_t now, SaveLimits limits);
    // GET /save's one query: the session, its account and the newest version of the save.
    struct SignedInSave {
        SignedIn signed_in;
        std::optional<SaveVersion> latest;
    };
    std::optional<SignedInSave> signed_in_save(const std::string& token_hash,
                                               const std::string& app_slug);
    std::vector<SaveVersion> save_history(std::int64_t user_id, const std::string& app_slug);

    // Throws when the database cannot be reached (DatabaseUnavailable) or read.
    void ping();

    // Rate limits: counts one hit in the bucket's window and returns the window's count.
    std::int64_t hit(const std::string& bucket, std::int64_t window_start);

    // Sign-in attempts counted per bucket. count_attempt adds one attempt to every bucket,
    // all or none, unless `blocked_until` gives one of their counts a time after `now`: then
    // it counts nothing and gives the latest such time (0 when it counted). A bucket quiet
    // since before `forget_before` starts again from zero. Safe across processes.
    struct AttemptCount {
        std::int64_t attempts = 0;
        std::int64_t last_attempt = 0;
    };
    using BlockRule = std::function<std::int64_t(const AttemptCount&)>;
    struct CountedAttempt {
        std::int64_t blocked_until = 0;
        std::map<std::string, AttemptCount> before;  // each bucket's count before this attempt
    };
    CountedAttempt count_attempt(std::vector<std::string> buckets, std::int64_t now,
                                 std::int64_t forget_before, const BlockRule& blocked_until);
    void forget_attempts(const std::string& bucket);
    // Undoes one attempt counted at `counted_at`: its count, and its time unless a later
    // attempt has moved it since, so that an attempt that turned out well arms no block.
    void take_back_attempt(const std::string& bucket, const AttemptCount& before,
                           std::int64_t counted_at);

  private:
    static SignedIn signed_in_of(const Row& row);
    static std::string signed_in_library_query();

    ConnectionPool pool_;
    const std::string library_query_;  // built once: it is the most frequent query
};

}  // namespace quillory
