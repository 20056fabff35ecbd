/*
 * Keeps the packs and the grants that tie them to accounts, in SQL run through the connection
 * pool. Pack records are read through kPackColumnList and turned into PackInfo by column position,
 * while the archive bytes stay out of them and are fetched on their own, whole or in slices. Work
 * goes to the pool as a lambda that may run again after a connection is lost, so what it changes
 * outside the database must be reset on each run, as signed_in_library does.
 */
#include "server/store/store.hpp"

#include "server/store/store_rows.hpp"

namespace quillory {

namespace {

std::vector<PackInfo> packs_of(const Rows& rows) {
    std::vector<PackInfo> out;
    out.reserve(rows.size());
    for (const Row& r : rows) out.push_back(pack_of(r));
    return out;
}

// The tail is appended as it stands, so it has to be fixed SQL with a ? for each value. It may
// begin with a JOIN, WHERE or ORDER BY and names the pack table p.
std::string pack_query(const char* tail) {
    return std::string("SELECT ") + kPackColumnList + " FROM packs p " + tail;
}

}  // namespace

// One row per owned pack, the session and account repeated in each; one row with empty pack
// columns for an account without packs. Every step is an index lookup, in the grants' key order,
// so the cost does not grow with other accounts' grants and needs no sort.
std::string Store::signed_in_library_query() {
    // Readers find the records by position, so the order user, session, pack must match the
    // offsets used in signed_in_library.
    return std::string("SELECT ") + kUserColumnList + ", " + kSessionColumnList + ", " +
           kPackColumnList + " " + kSignedInJoin +
           "LEFT JOIN grants g ON g.user_id = u.id LEFT JOIN packs p ON p.slug = g.pack_slug "
           "WHERE s.token_hash = ? ORDER BY g.pack_slug";
}

void Store::put_pack(const PackInfo& pack, const std::string& archive) {
    pool_.run([&](Database& db) {
        // For a slug already stored, every column but created_at is replaced in the same row, so
        // grants naming the slug still match. The hash and size are stored as given and must
        // belong to this archive.
        return db.query(
            "INSERT INTO packs (slug, app_slug, title, min_age, free, sha256, size, archive, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (slug) DO UPDATE SET "
            "app_slug = excluded.app_slug, title = excluded.title, min_age = excluded.min_age, "
            "free = excluded.free, sha256 = excluded.sha256, size = excluded.size, "
            "archive = excluded.archive",
            {Value::text(pack.slug), Value::text(pack.app_slug), Value::text(pack.title),
             Value::integer(pack.min_age), Value::integer(pack.free ? 1 : 0),
             Value::text(pack.sha256), Value::integer(pack.size), Value::blob(archive),
             Value::integer(0)});
    });
}

std::vector<PackInfo> Store::packs_of_app(const std::string& app_slug) {
    return packs_of(pool_.run([&](Database& db) {
        return db.query(pack_query("WHERE p.app_slug = ? ORDER BY p.slug"),
                        {Value::text(app_slug)});
    }));
}

std::vector<PackInfo> Store::all_packs() {
    return packs_of(pool_.run(
        [&](Database& db) { return db.query(pack_query("ORDER BY p.app_slug, p.slug"), {}); }));
}

std::optional<PackInfo> Store::pack(const std::string& slug) {
    std::vector<PackInfo> found = packs_of(pool_.run([&](Database& db) {
        return db.query(pack_query("WHERE p.slug = ?"), {Value::text(slug)});
    }));
    // The slug is the key that put_pack conflicts on, so there is one row or none.
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::optional<std::string> Store::pack_archive(const std::string& slug) {
    Rows rows = pool_.run([&](Database& db) {
        return db.query("SELECT archive FROM packs WHERE slug = ?", {Value::text(slug)});
    });
    if (rows.empty()) return std::nullopt;
    // Rows is local, so the archive can be moved out instead of copied.
    return std::move(rows.front().front());
}

std::optional<std::string> Store::pack_archive_slice(const std::string& slug,
                                                     const std::string& sha256, std::int64_t offset,
                                                     std::size_t length) {
    return pool_.run([&](Database& db) {
        // The hash is part of the condition so that a reader taking several slices cannot mix two
        // archives: once put_pack stores another hash under the slug, the old one matches no row.
        return db.blob_slice({"packs",
                              "archive",
                              "slug = ? AND sha256 = ?",
                              {Value::text(slug), Value::text(sha256)}},
                             offset, length);
    });
}

std::vector<PackInfo> Store::owned_packs(std::int64_t user_id) {
    return packs_of(pool_.run([&](Database& db) {
        return db.query(
            pack_query("JOIN grants g ON g.pack_slug = p.slug WHERE g.user_id = ? ORDER BY p.slug"),
            {Value::integer(user_id)});
    }));
}

std::optional<Store::SignedInLibrary> Store::signed_in_library(const std::string& token_hash) {
    // Rows are read in place: copying every cell of every row (the session and account
    // repeat in each) cost more than the query itself.
    std::optional<SignedInLibrary> found;
    // The 7 user columns take indexes 0 to 6 and the 6 session columns 7 to 12, so the pack's slug
    // is at 13.
    constexpr std::size_t kPackFirst = kUserColumnCount + kSessionColumnCount;
    pool_.run([&](Database& db) {
        found.reset();  // rows a lost connection gave before it failed
        db.query_each(library_query_, {Value::text(token_hash)}, [&](const Row& row) {
            // The first row alone fills in the user and session. If no row comes, the token is
            // unknown and the result stays empty.
            if (!found) found.emplace(SignedInLibrary{signed_in_of(row), {}});
            // The slug cell is empty when the left join found no pack; the account is then still
            // returned, with no packs from that row.
            if (!row[kPackFirst].empty()) found->packs.push_back(pack_of(row, kPackFirst));
        });
    });
    return found;
}

bool Store::owns(std::int64_t user_id, const std::string& slug) {
    return !pool_
                .run([&](Database& db) {
                    // Only the grant counts: neither the pack's row nor its free flag is looked
                    // at.
                    return db.query("SELECT 1 FROM grants WHERE user_id = ? AND pack_slug = ?",
                                    {Value::integer(user_id), Value::text(slug)});
                })
                .empty();
}

void Store::grant(std::int64_t user_id, const std::string& slug, std::int64_t now) {
    pool_.run([&](Database& db) {
        // A repeated grant changes nothing: granted at 100 and again at 200, the row keeps 100.
        return db.query(
            "INSERT INTO grants (user_id, pack_slug, granted_at) VALUES (?, ?, ?) "
            "ON CONFLICT (user_id, pack_slug) DO NOTHING",
            {Value::integer(user_id), Value::text(slug), Value::integer(now)});
    });
}

}  // namespace quillory
