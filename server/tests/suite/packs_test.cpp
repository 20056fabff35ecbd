/*
 * Tests the library, the catalogue and pack downloads: age limits, grants, archive contents and
 * the exact JSON text. The helpers work out birthdates relative to today, hash bodies with
 * libsodium and read archives with libzip, so the expectations do not rest on the server's own
 * answers. Packs beyond the demo set are added and granted through the command line, then looked
 * up with the client. An account's birthdate is chosen at registration and decides what the age
 * rule allows.
 */
#include <sodium.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

constexpr const char* kAdultPack = "harbour-after-dark";
// The complete demo set: the age test compares its size with both lists, so a demo pack added
// elsewhere must be added here too.
const std::vector<std::string> kDemoSlugs = {"candy-and-dunes", kAdultPack, "meadow-days",
                                             "winter-nights"};

// The date `years` years before today, shifted by `days` days (UTC).
std::string years_ago(int years, int days = 0) {
    using namespace std::chrono;
    // system_clock counts in UTC, so rounding down to days gives the UTC date whatever the local
    // time zone.
    const year_month_day today{floor<std::chrono::days>(system_clock::now())};
    const year earlier = today.year() - std::chrono::years(years);
    // Shifting a count of days and not the day field carries over month and year ends: on
    // 2025-12-31, years_ago(18, 1) gives 2008-01-01.
    const sys_days then =
        sys_days{year_month_day{earlier, today.month(), today.day()}} + std::chrono::days(days);
    const year_month_day ymd{then};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// Reduces a pack list to its age flags. A slug listed twice takes one place in the map, so its
// size counts distinct slugs. Each entry must have both keys, and a flag that is not a boolean
// throws.
std::map<std::string, bool> age_allowed_by_slug(const json& list) {
    std::map<std::string, bool> out;
    for (const json& entry : list) out[entry["slug"]] = entry["age_allowed"];
    return out;
}

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Two hex digits for each digest byte plus the terminator: 32 bytes need 65 characters.
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

// Entry names of a ZIP archive whose content starts with the PNG signature.
std::vector<std::string> png_entries(const std::string& archive) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from archive, which must
    // therefore outlive the open handle.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    std::vector<std::string> names;
    if (!zip) {
        // Only a successful open takes over the source, so after a failure it must be freed here.
        // The caller then gets an empty list, which fails its check on the entries.
        zip_source_free(source);
        return names;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        char head[8] = {};
        // Entries that cannot be opened or hold fewer than eight bytes are left out, and do not
        // stop the scan.
        if (file && zip_fread(file, head, sizeof head) == 8 &&
            std::string(head, 8) == "\x89PNG\r\n\x1a\n")
            names.push_back(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
        if (file) zip_fclose(file);
    }
    // Closes the archive without writing anything and releases the source with it.
    zip_discard(zip);
    return names;
}

TEST_P(ServiceTest, AgeRulesInLibraryCatalogueAndDownload) {
    struct Case {
        std::string birthdate;
        bool adult;
    };
    // The second and third rows mark the boundary: the birthday itself counts as eighteen, one day
    // short does not. An empty birthdate is treated as under age.
    const Case cases[] = {{"1990-05-17", true},
                          {years_ago(18), true},      // eighteen today
                          {years_ago(18, 1), false},  // eighteen tomorrow
                          {years_ago(10), false},
                          {"", false}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string token =
            client().register_account("age" + std::to_string(++n) + "@example.com", c.birthdate);
        const Reply library = client().get("/me/library", token);
        ASSERT_EQ(library.status, 200) << library.body;
        const Reply catalogue = client().get("/packs?app=marbleton", token);
        ASSERT_EQ(catalogue.status, 200) << catalogue.body;
        // Library and catalogue must give the same verdicts, so both lists go through the same
        // checks, by pointer to avoid copies.
        for (const json* list : {&library.json["owned_packs"], &catalogue.json["packs"]}) {
            const auto allowed = age_allowed_by_slug(*list);
            ASSERT_EQ(allowed.size(), kDemoSlugs.size()) << list->dump();
            for (const std::string& slug : kDemoSlugs)
                EXPECT_EQ(allowed.at(slug), slug != kAdultPack || c.adult)
                    << slug << " for birthdate '" << c.birthdate << "'";
        }
        // The download must apply the age rule itself, since a client can ask for a slug whatever
        // the lists say.
        EXPECT_EQ(client().get(std::string("/download/pack?slug=") + kAdultPack, token).status,
                  c.adult ? 200 : 403)
            << c.birthdate;
    }
}

TEST_P(ServiceTest, CatalogueWithoutTokenRestrictsAgeLimitedPacks) {
    const Reply catalogue = client().get("/packs?app=marbleton");
    ASSERT_EQ(catalogue.status, 200) << catalogue.body;
    const auto allowed = age_allowed_by_slug(catalogue.json["packs"]);
    EXPECT_FALSE(allowed.at(kAdultPack));
    EXPECT_TRUE(allowed.at("meadow-days"));
    for (const json& entry : catalogue.json["packs"]) EXPECT_TRUE(entry["title"].is_string());
    // An unknown app is a valid question with an empty answer, while leaving the parameter out is
    // an error.
    EXPECT_TRUE(client().get("/packs?app=another-game").json["packs"].empty());
    EXPECT_EQ(client().get("/packs").status, 400);
    // A token that matches no session is refused and not treated as an anonymous visit, which
    // would have answered 200.
    EXPECT_EQ(client().get("/packs?app=marbleton", std::string(64, 'f')).status, 401);
}

TEST_P(ServiceTest, DownloadsAreZipArchivesOfPicturesWithTheirHashAsETag) {
    const std::string token = client().register_account("dl@example.com", "1980-01-01");
    for (const std::string& slug : kDemoSlugs) {
        const Reply reply = client().get("/download/pack?slug=" + slug, token);
        ASSERT_EQ(reply.status, 200) << slug << ": " << reply.body;
        EXPECT_EQ(reply.header("Content-Type"), "application/zip");
        // The quotation marks belong to the ETag value, as HTTP requires. The hash covers the
        // exact bytes received, so any change to the archive on the way would show.
        EXPECT_EQ(reply.header("ETag"), "\"" + sha256_hex(reply.body) + "\"");
        EXPECT_GE(png_entries(reply.body).size(), 2u) << slug;
    }
    // A well-formed slug without a pack gives 404, while an empty or absent slug gives 400.
    EXPECT_EQ(client().get("/download/pack?slug=no-such-pack", token).status, 404);
    EXPECT_EQ(client().get("/download/pack?slug=", token).status, 400);
    EXPECT_EQ(client().get("/download/pack", token).status, 400);
}

TEST_P(ServiceTest, PacksThatAreNotFreeNeedAGrant) {
    // The early birthdate keeps the age rule out of the result, so the 403 below can only mean the
    // missing grant.
    const std::string token = client().register_account("grant@example.com", "1980-01-01");
    const std::filesystem::path folder = dir_ / "pictures";
    std::filesystem::create_directories(folder / "nested");
    // The signature and a few more bytes are enough for png_entries, which reads no further than
    // the first eight.
    write_file(folder / "one.png", "\x89PNG\r\n\x1a\n-one");
    write_file(folder / "nested" / "two.png", "\x89PNG\r\n\x1a\n-two");
    const Finished add = cli({"pack", "add", "--slug", "gold-pack", "--title", "Gold Pack", "--app",
                              "marbleton", "--folder", folder.string()});
    ASSERT_EQ(add.exit_code, 0) << add.output;
    EXPECT_EQ(client().get("/download/pack?slug=gold-pack", token).status, 403);

    const Finished grant =
        cli({"pack", "grant", "--slug", "gold-pack", "--email", "grant@example.com"});
    ASSERT_EQ(grant.exit_code, 0) << grant.output;
    const Reply download = client().get("/download/pack?slug=gold-pack", token);
    ASSERT_EQ(download.status, 200);
    const std::vector<std::string> names = png_entries(download.body);
    // The comparison depends on order: entries are sorted by name, and nested files keep their
    // path relative to the folder, with a forward slash.
    EXPECT_EQ(names, (std::vector<std::string>{"nested/two.png", "one.png"}));
    EXPECT_TRUE(age_allowed_by_slug(client().get("/me/library", token).json["owned_packs"])
                    .count("gold-pack"));
}

// The library and the catalogue are written as text: they must be exactly the compact dump of
// the JSON they hold, escapes included. (PostgreSQL refuses invalid UTF-8, so none is stored.)
TEST_P(ServiceTest, LibraryAndCatalogueAreCompactJsonWithEscapedTitles) {
    const std::string token = client().register_account("text@example.com", "1980-01-01");
    const std::filesystem::path folder = dir_ / "pictures";
    std::filesystem::create_directories(folder);
    write_file(folder / "one.png", "\x89PNG\r\n\x1a\n-one");
    const std::string title = "Q\"uo\\te\t\x01 \xc3\xa9 end \xe2\x80\xa8";
    // A minimum age of 99 makes age_allowed false for a 1980 birthdate, and the grant that follows
    // puts the pack into the library although it is not free.
    ASSERT_EQ(cli({"pack", "add", "--slug", "odd-title", "--title", title, "--app", "marbleton",
                   "--min-age", "99", "--folder", folder.string()})
                  .exit_code,
              0);
    ASSERT_EQ(
        cli({"pack", "grant", "--slug", "odd-title", "--email", "text@example.com"}).exit_code, 0);
    for (const char* path : {"/me/library", "/packs?app=marbleton"}) {
        const Reply reply = client().get(path, token);
        ASSERT_EQ(reply.status, 200) << reply.body;
        // dump() writes no spaces and sorts object keys by name, so the server's text must use
        // that key order as well.
        EXPECT_EQ(reply.body, reply.json.dump()) << path;
        // The library uses another key than the catalogue. Since reply is const, indexing a key
        // that is absent is not allowed, so contains() has to come first.
        const json& list =
            reply.json.contains("packs") ? reply.json["packs"] : reply.json["owned_packs"];
        const auto odd = std::find_if(list.begin(), list.end(),
                                      [](const json& e) { return e["slug"] == "odd-title"; });
        ASSERT_NE(odd, list.end()) << path;
        EXPECT_EQ((*odd)["title"], "Q\"uo\\te\t\x01 \xc3\xa9 end \xe2\x80\xa8");
        EXPECT_EQ((*odd)["age_allowed"], false);
        EXPECT_EQ((*odd)["free"], false);
        EXPECT_EQ((*odd)["min_age"], 99);
    }
}

}  // namespace
}  // namespace quillory::test
