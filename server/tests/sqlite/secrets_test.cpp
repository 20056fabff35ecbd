/*
 * Runs the service on an SQLite file and then examines what it left behind: the bytes of the
 * database files, the log and the stored password hash. Each test keeps its services in inner
 * scopes, so a service has ended before its database is read. The fixture gives each test its own
 * temporary directory for both database and log, which lets a second service in one test find the
 * account made under the first.
 */
#include <gtest/gtest.h>

#include "server/store/connection_pool.hpp"
#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

// Reads every file of the database (main file, WAL, shared memory) after the service ended.
std::string database_bytes(const TempDir& dir) {
    // The name prefix also takes in store.sqlite3-wal and store.sqlite3-shm, and it leaves out
    // service.log, which lies in the same directory and is searched on its own.
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("store.sqlite3"))
            all += read_file(entry.path());
    return all;
}

class SecretsTest : public ::testing::Test {
  protected:
    std::string url() const { return "sqlite:" + (dir_ / "store.sqlite3").string(); }
    TempDir dir_;
};

TEST_F(SecretsTest, NoTokenPasswordOrQueryValueInTheDatabaseOrTheLog) {
    const std::string password = "canary-password-5b1e";
    const std::string save_secret = "canary-save-9c2d";
    std::vector<std::string> tokens;
    {
        Service service(url(), dir_ / "service.log");
        const Client client(service.port(), RouteForm::query);
        tokens.push_back(client.register_account("canary@example.com", "", password));
        const Reply login = client.post("/auth/login", {{"email", "canary@example.com"},
                                                        {"password", password},
                                                        {"device_id", "d"},
                                                        {"device_name", "n"}});
        tokens.push_back(login.json["token"]);
        client.post("/save", {{"app_slug", "marbleton"}, {"save", {{"note", save_secret}}}},
                    tokens[1]);
        // The marker travels in the address, the part of a request that a log is most likely to
        // copy. The reply does not matter here.
        client.get("/save?app_slug=canary-query-7e3f", tokens[1]);
        client.post("/auth/login",
                    {{"email", "canary@example.com"}, {"password", "canary-wrong-1a2b"}});
        EXPECT_EQ(service.stop(), 0);
    }
    const std::string stored = database_bytes(dir_);
    // Without this control the searches below would also succeed on an empty or unread file.
    ASSERT_NE(stored.find("canary@example.com"), std::string::npos) << "the scan reads the data";
    // Saves are stored readable, so this marker is expected in the database and forbidden only in
    // the log.
    EXPECT_NE(stored.find(save_secret), std::string::npos);
    const std::string log = read_file(dir_ / "service.log");
    ASSERT_NE(log.find("/auth/login 200"), std::string::npos) << log;
    for (const std::string& secret :
         {password, std::string("canary-wrong-1a2b"), tokens[0], tokens[1]}) {
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret << " is in the database";
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " is in the log";
    }
    for (const std::string& value :
         {save_secret, std::string("canary-query-7e3f"), std::string("canary@example.com")})
        EXPECT_EQ(log.find(value), std::string::npos) << value << " is in the log";
}

TEST_F(SecretsTest, PasswordsAreArgon2idWithTheDefaultCostStoredInTheHash) {
    {
        Service service(url(), dir_ / "service.log", {});  // the secure default cost
        Client(service.port(), RouteForm::clean).register_account("cost@example.com");
    }
    const Rows rows = open_database(url())->query(
        "SELECT password_hash FROM users WHERE email_key = ?", {Value::text("cost@example.com")});
    ASSERT_EQ(rows.size(), 1u);
    // The hash text carries its own parameters: 19456 KiB (19 MiB) of memory, two passes and one
    // lane.
    EXPECT_TRUE(rows[0][0].starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << rows[0][0];
}

// Raising the cost needs the plain password, which the service has only while someone signs in.
TEST_F(SecretsTest, ACheaperOldHashIsRaisedAtTheNextSignIn) {
    const std::vector<std::string> cheap = {"--argon2-memory-kib", "64", "--argon2-passes", "1"};
    const std::vector<std::string> raised = {"--argon2-memory-kib", "128", "--argon2-passes", "2"};
    // Opens the database anew at each call, so it sees what the last service wrote. The query
    // needs no WHERE because the test makes a single account.
    const auto stored_hash = [&] {
        return open_database(url())->query("SELECT password_hash FROM users", {}).at(0).at(0);
    };
    {
        Service service(url(), dir_ / "service.log", cheap);
        Client(service.port(), RouteForm::clean).register_account("raise@example.com");
    }
    EXPECT_TRUE(stored_hash().starts_with("$argon2id$v=19$m=64,t=1,p=1$")) << stored_hash();
    {
        Service service(url(), dir_ / "service.log", raised);
        const Reply login = Client(service.port(), RouteForm::clean)
                                .post("/auth/login", {{"email", "raise@example.com"},
                                                      {"password", "correct horse"}});
        EXPECT_EQ(login.status, 200) << login.body;
    }
    EXPECT_TRUE(stored_hash().starts_with("$argon2id$v=19$m=128,t=2,p=1$")) << stored_hash();
}

}  // namespace
}  // namespace quillory::test
