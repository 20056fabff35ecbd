// The vault on its own thread, over a sealed file where no Secret Service answers: answers come
// only through poll, in the order of the requests, the last request decides what is kept, and
// the last store made just before the object goes is still carried out, but a bus that never
// answers does not hold the quit.

#include "platform/vault/vault_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform_vault/vault_test_support.hpp"

namespace mb {
namespace {

VaultOptions sealed_options(const test::TempFolder& temp) {
    VaultOptions o;
    o.application = "mb-test-game";
    o.host = "127.0.0.1";
    o.fallback_file = temp.path() / "token.sealed";
    o.key_file = temp.path() / "token.key";
    o.machine_id_file = temp.path() / "no-machine-id";
    return o;
}

// Polls as the frame loop does until nothing is left unanswered (bounded).
void answer_all(VaultThread& vault) {
    for (int i = 0; i < 5000 && vault.busy(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        vault.poll();
    }
    ASSERT_FALSE(vault.busy());
}

TEST(VaultThread, AnswersInOrderThroughPollOnly) {
    const test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "");
    test::TempFolder temp;
    VaultThread vault(sealed_options(temp));
    std::vector<std::string> answers;
    const auto loaded = [&](std::optional<std::string> secret) {
        answers.push_back("load:" + secret.value_or("none"));
    };
    const auto done = [&](const char* what) {
        return
            [&answers, what](bool ok) { answers.push_back(std::string(what) + (ok ? "" : "!")); };
    };
    vault.store("first", done("store"));
    vault.load(loaded);
    vault.store("second", done("store"));
    vault.erase(done("erase"));
    vault.load(loaded);
    vault.store("third");
    vault.load(loaded);
    EXPECT_TRUE(vault.busy());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(answers.empty()) << "an answer ran outside poll";
    answer_all(vault);
    EXPECT_EQ(answers, (std::vector<std::string>{"store", "load:first", "store", "erase",
                                                 "load:none", "load:third"}));
    EXPECT_EQ(vault.backend(), VaultBackend::sealed_file);
}

TEST(VaultThread, RequestsMadeBeforeItGoesAreCarriedOut) {
    const test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "");
    test::TempFolder temp;
    {
        VaultThread vault(sealed_options(temp));
        vault.store("kept at quit", [](bool) { FAIL() << "an answer after the end"; });
    }
    EXPECT_EQ(CredentialVault(sealed_options(temp)).load(),
              std::optional<std::string>("kept at quit"));
}

// The game's host comes from a URL parser that loads its library on first use: found on the
// vault's thread, never the caller's, and the entry is the host's.
TEST(VaultThread, FindsItsHostOnItsOwnThread) {
    const test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "");
    test::TempFolder temp;
    VaultOptions options = sealed_options(temp);
    options.host.clear();
    std::atomic<bool> found_here{false};
    const std::thread::id caller = std::this_thread::get_id();
    options.find_host = [&found_here, caller] {
        found_here = std::this_thread::get_id() == caller;
        return std::string("127.0.0.1");
    };
    {
        VaultThread vault(options);
        vault.store("for the found host");
        answer_all(vault);
    }
    EXPECT_FALSE(found_here);
    EXPECT_EQ(CredentialVault(sealed_options(temp)).load(),
              std::optional<std::string>("for the found host"));
}

TEST(VaultThread, QuittingDoesNotWaitOutABusThatNeverAnswers) {
    test::TempFolder temp;
    const std::filesystem::path socket = temp.path() / "bus";
    test::SilentSocket silent(socket);
    const test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.string());
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", temp.path().string());
    VaultOptions options = sealed_options(temp);
    options.budget = std::chrono::seconds(60);
    const auto start = std::chrono::steady_clock::now();
    {
        VaultThread vault(options);
        vault.load([](std::optional<std::string>) { FAIL() << "an answer after the end"; });
        vault.store("stuck", [](bool) { FAIL() << "an answer after the end"; });
    }
    // A liveness bound, far under the call's budget: the window is not held for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace mb
