// The sign-in throttle's cleanup of forgotten counts on a server where rows are locked.
#include <gtest/gtest.h>
#include <httplib.h>

#include "server/store/connection_pool.hpp"
#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

// A sign-in never waits for a forgotten count another transaction holds: waiting for it while
// holding its own would let two sign-ins wait for each other.
TEST(ThrottleCleanupTest, ASignInPassesOverForgottenCountsOthersHold) {
    TempDir dir;
    const std::string url = fresh_database_url(dir, "cleanup");
    Service service(url, dir / "service.log");
    const std::unique_ptr<Database> other = open_database(url);
    other->query("INSERT INTO auth_throttle (bucket, attempts, last_attempt) VALUES (?, 3, 0)",
                 {Value::text("login:address:203.0.113.9")});
    WriteTransaction holding(*other);
    other->query(
        "SELECT attempts FROM auth_throttle WHERE bucket = ?" + std::string(other->row_lock()),
        {Value::text("login:address:203.0.113.9")});

    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10);
    const httplib::Result answer = client.Post(
        "/quillory/api/v1/auth/login",
        R"({"email": "someone@example.com", "password": "wrong horse"})", "application/json");
    ASSERT_TRUE(answer) << "the sign-in waited for the held row";
    EXPECT_EQ(answer->status, 403);
    holding.commit();
}

}  // namespace
}  // namespace quillory::test
