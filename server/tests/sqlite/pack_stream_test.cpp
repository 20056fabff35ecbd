#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/sha.h>

#include <future>
#include <vector>

#include "server/tests/support/raw_connection.hpp"
#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string hex;
    char pair[3];
    for (const unsigned char byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// A stored (not deflated) pack of incompressible bytes, as pictures would be.
void add_pack(const TempDir& dir, const std::string& database, const std::string& slug,
              int mebibytes) {
    const std::string zip = (dir / (slug + ".zip")).string();
    const Finished made =
        run_program({"python3", "-c",
                     "import os, sys, zipfile\n"
                     "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                     "    z.writestr('noise.png', os.urandom(int(sys.argv[2]) << 20))\n",
                     zip, std::to_string(mebibytes)},
                    dir / "zip.txt");
    ASSERT_EQ(made.exit_code, 0) << made.output;
    const Finished added = run_cli(dir, {"pack", "add", "--database", database, "--slug", slug,
                                         "--title", slug, "--free", "--zip", zip});
    ASSERT_EQ(added.exit_code, 0) << added.output;
}

// Simultaneous downloads cost the service one copy of a pack it keeps in memory, loaded once,
// and a piece per download of one it streams from the store, whatever its size.
TEST(PackStreamTest, SimultaneousDownloadsKeepMemoryFlat) {
    TempDir dir;
    const std::string database = fresh_database_url(dir, "packs");
    ASSERT_EQ(run_cli(dir, {"migrate", "--database", database}).exit_code, 0);
    add_pack(dir, database, "cached-pack", 24);
    add_pack(dir, database, "streamed-pack", 48);
    Service service(database, dir / "service.log");
    const Client client(service.port(), RouteForm::clean);
    const std::string token = client.register_account("stream@example.com", "1980-01-01");
    const std::size_t before = resident_kib(service.pid());

    constexpr int kDownloads = 8;
    auto download_all = [&](const char* slug) {
        std::vector<std::future<std::pair<std::string, std::string>>> downloads;
        for (int i = 0; i < kDownloads; ++i)
            downloads.push_back(std::async(std::launch::async, [&, slug] {
                httplib::Client http("127.0.0.1", service.port());
                http.set_read_timeout(60);
                const httplib::Result got =
                    http.Get(std::string("/quillory/api/v1/download/pack?slug=") + slug,
                             {{"Authorization", "Bearer " + token}});
                if (!got || got->status != 200) return std::pair<std::string, std::string>();
                return std::pair(sha256_hex(got->body), got->get_header_value("ETag"));
            }));
        for (auto& download : downloads) {
            const auto [sha, etag] = download.get();
            EXPECT_FALSE(sha.empty()) << slug;
            EXPECT_EQ("\"" + sha + "\"", etag) << slug;
        }
    };
    for (const char* slug : {"cached-pack", "streamed-pack"}) download_all(slug);
    // A copy per download would be 8 x (24 + 48) MiB; what remains is one cached copy, the
    // store's page caches and the allocator's free lists, and it does not grow again.
    const std::size_t after_first = resident_kib(service.pid());
    for (const char* slug : {"cached-pack", "streamed-pack"}) download_all(slug);
    if (!kSanitized) {  // the sanitizer's quarantine holds freed memory on purpose
        EXPECT_LT(after_first, before + (192u << 10));
        // The allocator's per-thread arenas may keep a little more after a second round of
        // eight threads; a copy per download would be 8 x 24 MiB at the least.
        EXPECT_LT(resident_kib(service.pid()), after_first + (48u << 10));
    }

    httplib::Client http("127.0.0.1", service.port());
    const httplib::Result tail =
        http.Get("/quillory/api/v1/download/pack?slug=streamed-pack",
                 {{"Authorization", "Bearer " + token}, {"Range", "bytes=-100"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->body.size(), 100u);
    EXPECT_EQ(tail->get_header_value("Content-Range").substr(0, 6), "bytes ");
}

}  // namespace
}  // namespace quillory::test
