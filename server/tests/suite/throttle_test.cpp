/*
 * Checks how failed sign-ins are counted and blocked, for an address and for an address paired
 * with an account. A checked wrong password gives 403, a blocked attempt 429 and a correct sign-in
 * 200. Other loopback addresses play the other callers, and start() must come before
 * client_from(), which would otherwise start the service with the default limits. Two helpers wait
 * out a block by polling, so the back-off can be followed from one block to the next.
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

int sign_in(const Client& from, const std::string& email, const std::string& password) {
    return from.post("/auth/login", login_body(email, password)).status;
}

TEST_P(ServiceTest, StrangersNeverLockTheOwnerOut) {
    start({"--auth-rate-per-minute", "3", "--rate-window-seconds", "3600"});
    client().register_account("owner@example.com");
    const Client stranger = client_from("127.0.0.2");
    std::vector<int> hammered;
    for (int i = 0; i < 8; ++i)
        hammered.push_back(sign_in(stranger, "owner@example.com", "guess " + std::to_string(i)));
    EXPECT_EQ(hammered, (std::vector<int>{403, 403, 403, 429, 429, 429, 429, 429}));
    // Blocked before the password is looked at, and whatever account it names.
    EXPECT_EQ(sign_in(stranger, "owner@example.com", "correct horse"), 429);
    EXPECT_EQ(sign_in(stranger, "someone@example.com", "correct horse"), 429);

    // The owner's own address: typos count on its own pair, sign-ins take theirs back.
    EXPECT_EQ(sign_in(client(), "owner@example.com", "typo typo"), 403);
    // With the typo these make six attempts against a limit of 3, so they pass only if a correct
    // sign-in does not stay counted. The capitals must name the same account.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sign_in(client(), "OWNER@example.com", "correct horse"), 200) << i;
    EXPECT_EQ(sign_in(client(), "owner@example.com", "typo again"), 403);
    EXPECT_EQ(sign_in(client(), "owner@example.com", "correct horse"), 200);

    // One address trying many accounts is stopped by its own count.
    const Client stuffer = client_from("127.0.0.3");
    // No account sees more than one failure here, yet the three together use up the address's
    // count, so the right password is refused next.
    for (const char* email : {"a@example.com", "b@example.com", "c@example.com"})
        EXPECT_EQ(sign_in(stuffer, email, "123456789"), 403) << email;
    EXPECT_EQ(sign_in(stuffer, "owner@example.com", "correct horse"), 429);
    EXPECT_EQ(sign_in(client(), "owner@example.com", "correct horse"), 200);
}

// If a guess were counted only after its password was checked, more than three of these eight
// could slip through together. Which ones get through is open, so only the totals are compared.
TEST_P(ServiceTest, ParallelGuessesAreCountedBeforeTheyAreChecked) {
    start({"--auth-rate-per-minute", "3", "--rate-window-seconds", "3600"});
    client().register_account("owner@example.com");
    const Client stranger = client_from("127.0.0.2");
    std::vector<int> statuses(8);
    std::vector<std::thread> guesses;
    for (std::size_t i = 0; i < statuses.size(); ++i)
        guesses.emplace_back([&, i] {
            statuses[i] = sign_in(stranger, "owner@example.com", "guess " + std::to_string(i));
        });
    for (std::thread& guess : guesses) guess.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 403), 3);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 5);
    EXPECT_EQ(sign_in(client(), "owner@example.com", "correct horse"), 200);
}

// Signs in as soon as the block ends (polled, bounded), and returns the answer's status.
int sign_in_after_block(const Client& from, const std::string& password, int retry_after) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(retry_after + 5);
    for (;;) {
        const int status = sign_in(from, "owner@example.com", password);
        // Both 200 and 403 end the wait, so the caller has to check which one it got.
        if (status != 429) return status;
        // Tested after the attempt, so at least one is made even with a retry_after of 0. With 2
        // the polling gives up after about 7 seconds.
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the block outlived its Retry-After of " << retry_after;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Fails once more as soon as the block ends, and returns the next block's Retry-After.
int fail_after_block(const Client& from, int retry_after) {
    // The first post waits out the old block and fails, which arms the next one; the second is
    // sent straight away just to read the new Retry-After.
    EXPECT_EQ(sign_in_after_block(from, "wrong horse", retry_after), 403);
    const Reply blocked = from.post("/auth/login", login_body("owner@example.com", "x"));
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(blocked.json["ok"], false);
    return std::atoi(blocked.header("Retry-After").c_str());
}

TEST_P(ServiceTest, BackOffDoublesWithEachFailureUpToItsCeiling) {
    if (GetParam() == RouteForm::query) GTEST_SKIP() << "the route form changes no count; slow";
    start({"--auth-rate-per-minute", "2", "--rate-window-seconds", "2",
           "--auth-backoff-max-seconds", "5"});
    client().register_account("owner@example.com");
    const Client stranger = client_from("127.0.0.2");
    // One failure is still below the limit of 2. The next one, inside fail_after_block, starts the
    // first block.
    EXPECT_EQ(sign_in(stranger, "owner@example.com", "wrong horse"), 403);
    // Blocks of 2, 4 and then the ceiling of 5 seconds; a Retry-After may read a second less
    // when the clock ticks between the failure and the question.
    int retry_after = fail_after_block(stranger, 0);
    EXPECT_GE(retry_after, 1);
    EXPECT_LE(retry_after, 2);
    const int second = fail_after_block(stranger, retry_after);
    EXPECT_GE(second, 3);
    EXPECT_LE(second, 4);
    // Doubling 4 would give 8, but the ceiling holds it at 5.
    const int third = fail_after_block(stranger, second);
    EXPECT_GE(third, 4);
    EXPECT_LE(third, 5);
    EXPECT_EQ(sign_in(client(), "owner@example.com", "correct horse"), 200)
        << "the owner's address was never blocked";
}

TEST_P(ServiceTest, CorrectSignInsNeverKeepASharedAddressBlocked) {
    if (GetParam() == RouteForm::query) GTEST_SKIP() << "the route form changes no count; slow";
    start({"--auth-rate-per-minute", "2", "--rate-window-seconds", "2",
           "--auth-backoff-max-seconds", "4"});
    client().register_account("owner@example.com");
    const Client shared = client_from("127.0.0.2");
    // Two failures on different accounts reach the address's limit of 2 and start a block.
    EXPECT_EQ(sign_in(shared, "someone@example.com", "wrong horse"), 403);
    EXPECT_EQ(sign_in(shared, "another@example.com", "wrong horse"), 403);
    EXPECT_EQ(sign_in_after_block(shared, "correct horse", 2), 200);
    // More correct sign-ins than the limit allows failures, sent without a pause: none of them may
    // bring the block back.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sign_in(shared, "owner@example.com", "correct horse"), 200) << i;
    // A failure still arms the block again.
    EXPECT_EQ(sign_in(shared, "owner@example.com", "wrong horse"), 403);
    // A single failure was enough this time, although the limit is 2, so the correct sign-ins
    // before it must not have cleared the address's earlier failures.
    EXPECT_EQ(sign_in(shared, "owner@example.com", "correct horse"), 429);
}

}  // namespace
}  // namespace quillory::test
