#include <gtest/gtest.h>
#include <sys/stat.h>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// The database holds password and token hashes and the log holds addresses: neither may be
// readable by other users, whatever umask the service was started under.
TEST(FileModesTest, DatabaseItsJournalFilesAndTheAccessLogAreTheOwnersAlone) {
    TempDir dir;
    const mode_t previous = ::umask(022);
    {
        const std::string database = "sqlite:" + (dir / "quillory.sqlite3").string();
        std::vector<std::string> flags = cheap_hash_flags();
        flags.insert(flags.end(), {"--access-log", (dir / "access.log").string()});
        Service service(database, dir / "service.log", flags);
        const Client client(service.port(), RouteForm::clean);
        const std::string token = client.register_account("modes@example.com");
        EXPECT_EQ(client.post("/save", {{"app_slug", "marbleton"}, {"save", {{"level", 1}}}}, token)
                      .status,
                  200);
        for (const char* name :
             {"quillory.sqlite3", "quillory.sqlite3-wal", "quillory.sqlite3-shm", "access.log"})
            EXPECT_EQ(mode_of(dir / name), 0600u) << name;
    }
    ::umask(previous);
}

}  // namespace
}  // namespace quillory::test
