#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/store/connection_pool.hpp"
#include "server/store/records.hpp"

namespace quillory {

// Every query the service makes, with bound parameters only. Thread-safe: each call leases
// its own connection, so the handlers above keep no state between requests.
class Store {
  public:
    Store(const std::string& url, std::size_t connections)
        : pool_(url, connections), library_query_(signed_in_library_query()) {}

    const std::string& engine() const { return pool_.engine(); }
    int migrate();
    int schema_version();

    // Accounts. create_account grants the free packs and opens the first session in the
    // same transaction; it returns nullopt when the e-mail or username is taken.
    enum class Taken { none, email, username };
    Taken taken(const std::string& email, const std::string& username);
    std::optional<std::int64_t> create_account(const User& user, const Session& session);
    std::optional<User> user_by_email(const std::string& email);
    std::vector<User> users();
    void set_password_hash(std::int64_t user_id, const std::string& hash);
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

    // Saves: the newest version and the ones before it, at most `keep`.
    using Merge = std::function<std::string(const std::optional<std::string>& stored)>;
    std::int64_t put_save(std::int64_t user_id, const std::string& app_slug, const Merge& merge,
                          std::int64_t now, int keep);
    // GET /save's one query: the session, its account and the newest version of the save.
    struct SignedInSave {
        SignedIn signed_in;
        std::optional<SaveVersion> latest;
    };
    std::optional<SignedInSave> signed_in_save(const std::string& token_hash,
                                               const std::string& app_slug);
    std::vector<SaveVersion> save_history(std::int64_t user_id, const std::string& app_slug);

    // Rate limits: counts one hit in the bucket's window and returns the window's count.
    std::int64_t hit(const std::string& bucket, std::int64_t window_start);

  private:
    static SignedIn signed_in_of(const Row& row);
    static std::string signed_in_library_query();

    ConnectionPool pool_;
    const std::string library_query_;  // built once: it is the most frequent query
};

}  // namespace quillory
