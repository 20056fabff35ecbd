// The account token through a real Secret Service: GNOME Keyring on a private session bus
// started by the test. The token of an old account file moves into the keyring, is read back
// by the next run, never lies in clear in a file of the per-user folder, and goes with the
// sign-out.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/io/files.hpp"
#include "tests/online/online_game.hpp"
#include "tests/platform_vault/vault_test_support.hpp"

namespace marbleton {
namespace {

using testing::QlOnlineTest;
using testing::run_until_ql_idle;

constexpr const char* kCanary = "keyring-canary-90210";

// A keyring on a private bus, a player whose old account file still holds the token.
class QlAccountKeyring : public QlOnlineTest {
  protected:
    QlAccountKeyring() {
        server.script("/me/library", {{200, R"({"ok":true,"packs":[]})"}});
        server.script("/packs", {{200, R"({"ok":true,"packs":[]})"}});
        server.script("/save", {{200, R"({"ok":true})"}});
        server.script("/auth/logout", {{200, R"({"ok":true})"}});
        mb::write_file(user.path() / "quillory_account.json",
                       std::string_view(std::string(R"({"email":"ada@example.com","token":")") +
                                        kCanary + "\"}"));
    }
    mb::test::TempFolder home;
    mb::test::KeyringSession keyring{home.path()};
    mb::test::ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", keyring.bus_address()};
    testing::TempFolder user;
};

TEST_F(QlAccountKeyring, TheTokenLivesInTheKeyringAndNowhereElse) {
    {
        auto harness = start_game(server.base(), user.path());
        EXPECT_EQ(harness->game().ql_token, kCanary);
        EXPECT_EQ(harness->game()._ql_vault().backend(), mb::VaultBackend::secret_service)
            << keyring.report();
        EXPECT_EQ(mb::test::keyring_items(keyring.bus_address(), QL_APP_SLUG, "127.0.0.1"), 1);
        EXPECT_TRUE(mb::test::files_containing(user.path(), kCanary).empty());
    }
    auto harness = start_game(server.base(), user.path());
    Main& g = harness->game();
    EXPECT_EQ(g.ql_token, kCanary) << "read back from the keyring";
    ASSERT_TRUE(testing::settle(*harness));  // the sync's own requests first
    g._ql_logout();
    ASSERT_TRUE(testing::settle(*harness));
    EXPECT_EQ(g.ql_token, "");
    EXPECT_EQ(mb::test::keyring_items(keyring.bus_address(), QL_APP_SLUG, "127.0.0.1"), 0);
    EXPECT_TRUE(mb::test::files_containing(user.path(), kCanary).empty());
    EXPECT_TRUE(mb::test::files_containing(home.path() / "data", kCanary).empty())
        << "the keyring keeps it encrypted too";
}

// A keyring that answers only after five seconds (stopped, then resumed) while the game
// starts: the game's frames go on at their pace meanwhile, and the token arrives when the
// keyring answers.
TEST_F(QlAccountKeyring, AKeyringThatAnswersLateHoldsNoFrame) {
    using Clock = std::chrono::steady_clock;
    start_game(server.base(), user.path());  // the token moves into the keyring
    ASSERT_EQ(mb::test::keyring_items(keyring.bus_address(), QL_APP_SLUG, "127.0.0.1"), 1)
        << keyring.report();

    const std::size_t seen_before = server.seen().size();
    keyring.freeze();
    const Clock::time_point frozen = Clock::now();
    testing::HarnessOptions options;
    options.ql_api_base = server.base();
    options.user_dir = user.path();
    Clock::duration longest{};
    Clock::time_point before = Clock::now();
    auto harness = std::make_unique<testing::GameHarness>(options);  // start and first frame
    Main& g = harness->game();
    int frames_waiting = 0;
    bool thawed = false;
    while (g.ql_token_loading && Clock::now() - frozen < std::chrono::seconds(20)) {
        longest = std::max(longest, Clock::now() - before);
        if (!thawed && Clock::now() - frozen > std::chrono::seconds(5)) {
            keyring.thaw();
            thawed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        before = Clock::now();
        harness->step_frame();
        ++frames_waiting;
    }
    keyring.thaw();
    EXPECT_FALSE(g.ql_token_loading) << "the keyring never answered";
    EXPECT_TRUE(thawed) << "the token came before the keyring was resumed; vault: "
                        << mb::vault_backend_name(g._ql_vault().backend()) << "; "
                        << keyring.report();
    EXPECT_GT(frames_waiting, 100);
    EXPECT_LT(longest, std::chrono::milliseconds(1000)) << "a frame waited on the keyring";
    EXPECT_EQ(g.ql_token, kCanary);
    ASSERT_TRUE(testing::settle(*harness));
    const auto seen = server.seen();
    ASSERT_GT(seen.size(), seen_before);
    EXPECT_EQ(seen[seen_before].route, "/me/library") << "the library sync followed the token";
}

// A server check while the keyring is still answering at start: the switch to query routes
// saves the account without a token, which must not erase the keyring's; and the token, come
// while the check's re-send holds the slot, still brings the library sync after it.
TEST_F(QlAccountKeyring, AServerCheckWhileTheTokenLoadsKeepsItAndItsSync) {
    start_game(server.base(), user.path());  // the token moves into the keyring
    ASSERT_EQ(mb::test::keyring_items(keyring.bus_address(), QL_APP_SLUG, "127.0.0.1"), 1);
    server.script("/health", {{404, R"({"error":"gone"})"}});
    server.script_query_route("/health", {testing::QlAnswer{}});
    server.script_query_route("/me/library", {{200, R"({"ok":true,"packs":[]})"}});
    server.script_query_route("/packs", {{200, R"({"ok":true,"packs":[]})"}});
    server.script_query_route("/save", {{200, R"({"ok":true})"}});
    const std::size_t seen_before = server.seen().size();

    keyring.freeze();
    testing::HarnessOptions options;
    options.ql_api_base = server.base();
    options.user_dir = user.path();
    testing::GameHarness harness(options);
    Main& g = harness.game();
    ASSERT_TRUE(g.ql_token_loading);
    server.hold("/health");
    g._ql_check_health();
    ASSERT_TRUE(testing::run_until(harness, [&] { return !server.seen().empty(); }));
    server.release_one();  // the clean route's 404; the re-send through index.php waits
    ASSERT_TRUE(testing::run_until(harness, [&] { return g.ql_use_query_routes; }));
    keyring.thaw();
    ASSERT_TRUE(testing::run_until(harness, [&] { return !g.ql_token_loading; }));
    EXPECT_EQ(g.ql_token, kCanary);
    server.release();
    ASSERT_TRUE(testing::settle(harness));
    EXPECT_EQ(mb::test::keyring_items(keyring.bus_address(), QL_APP_SLUG, "127.0.0.1"), 1);
    std::vector<std::string> routes;
    for (const auto& request : server.seen()) routes.push_back(request.route);
    routes.erase(routes.begin(), routes.begin() + static_cast<std::ptrdiff_t>(seen_before));
    ASSERT_GE(routes.size(), 3u);
    EXPECT_EQ(routes[0], "/health");
    EXPECT_EQ(routes[1], "/health");
    EXPECT_EQ(routes[2], "/me/library") << "the sync waited for the check";
}

}  // namespace
}  // namespace marbleton
