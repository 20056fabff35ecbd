// The account token through a real Secret Service: GNOME Keyring on a private session bus
// started by the test. The token of an old account file moves into the keyring, is read back
// by the next run, never lies in clear in a file of the per-user folder, and goes with the
// sign-out.

#include <gtest/gtest.h>

#include <string>

#include "platform/io/files.hpp"
#include "tests/online/online_game.hpp"
#include "tests/platform_vault/vault_test_support.hpp"

namespace marbleton {
namespace {

using testing::QlOnlineTest;
using testing::run_until_ql_idle;

constexpr const char* kCanary = "keyring-canary-90210";

class QlAccountKeyring : public QlOnlineTest {};

TEST_F(QlAccountKeyring, TheTokenLivesInTheKeyringAndNowhereElse) {
    server.script("/me/library", {{200, R"({"ok":true,"packs":[]})"}});
    server.script("/packs", {{200, R"({"ok":true,"packs":[]})"}});
    server.script("/save", {{200, R"({"ok":true})"}});
    server.script("/auth/logout", {{200, R"({"ok":true})"}});
    mb::test::TempFolder home;
    mb::test::KeyringSession keyring(home.path());
    mb::test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", keyring.bus_address());
    testing::TempFolder user;
    mb::write_file(
        user.path() / "quillory_account.json",
        std::string_view(std::string(R"({"email":"ada@example.com","token":")") + kCanary + "\"}"));
    {
        auto harness = start_game(server.base(), user.path());
        EXPECT_EQ(harness->game().ql_token, kCanary);
        EXPECT_EQ(harness->game()._ql_vault().backend(), mb::VaultBackend::secret_service);
        EXPECT_EQ(mb::test::keyring_items(keyring.bus_address(), QL_APP_SLUG, "127.0.0.1"), 1);
        EXPECT_TRUE(mb::test::files_containing(user.path(), kCanary).empty());
    }
    auto harness = start_game(server.base(), user.path());
    Main& g = harness->game();
    EXPECT_EQ(g.ql_token, kCanary) << "read back from the keyring";
    ASSERT_TRUE(testing::settle(*harness));  // the sync's own requests first
    g._ql_logout();
    ASSERT_TRUE(run_until_ql_idle(*harness));
    EXPECT_EQ(g.ql_token, "");
    EXPECT_EQ(mb::test::keyring_items(keyring.bus_address(), QL_APP_SLUG, "127.0.0.1"), 0);
    EXPECT_TRUE(mb::test::files_containing(user.path(), kCanary).empty());
    EXPECT_TRUE(mb::test::files_containing(home.path() / "data", kCanary).empty())
        << "the keyring keeps it encrypted too";
}

}  // namespace
}  // namespace marbleton
