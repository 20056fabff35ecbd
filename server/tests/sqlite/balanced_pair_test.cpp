// Two processes behind the example load balancer (server/scripts/balanced_pair.sh, HAProxy):
// players go on through a SIGTERM to one process and a rolling restart of both without one
// failed request.
#include <gtest/gtest.h>
#include <signal.h>

#include <random>

#include "server/tests/support/raw_connection.hpp"
#include "server/tests/support/service.hpp"
#include "server/tests/support/steady_load.hpp"

namespace quillory::test {
namespace {

using namespace std::chrono_literals;

constexpr int kPlayers = 8;
constexpr auto kDrainTime = 10s;  // the script's --drain-seconds

// The first of four free ports in a row: the balancer's, the two processes' and its statistics'.
int free_port_run() {
    std::mt19937 pick(std::random_device{}());
    for (int tries = 0; tries < 100; ++tries) {
        // The highest pick is 29996, so the last port of a run is 29999, below the range Linux by
        // default hands to outgoing connections.
        const int first = std::uniform_int_distribution(20000, 29996)(pick);
        if (port_free(first) && port_free(first + 1) && port_free(first + 2) &&
            port_free(first + 3))
            return first;
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded here and the test's HasFailure check ends the test.
    ADD_FAILURE() << "no four free ports in a row";
    return 0;
}

// Owns one run of the script: the constructor starts the pair, the destructor stops it. A copy
// would stop the same pair twice, hence no copying. The script's pid and exit files are found in
// dir_, which lies inside the caller's TempDir, so that TempDir must outlive this object.
class BalancedPair {
  public:
    explicit BalancedPair(const TempDir& dir) : dir_(dir / "pair"), port_(free_port_run()) {
        const Finished started = run("start", {std::to_string(port_)});
        EXPECT_EQ(started.exit_code, 0) << started.output;
    }
    ~BalancedPair() { run("stop"); }
    BalancedPair(const BalancedPair&) = delete;
    BalancedPair& operator=(const BalancedPair&) = delete;

    int port() const { return port_; }
    // Read from the file on each call, so a process started later under the same name is found
    // too.
    pid_t pid(const std::string& name) const {
        return std::stoi(read_file(dir_ / (name + ".pid")));
    }
    // The process's exit code once it has ended within `time`.
    std::optional<int> exit_within(const std::string& name, std::chrono::milliseconds time) const {
        const auto deadline = SteadyClock::now() + time;
        const std::filesystem::path exit = dir_ / (name + ".exit");
        // The file can exist before the code is written into it, so an empty one counts as not
        // ended. The existence check comes first because file_size throws on a missing file.
        while (!std::filesystem::exists(exit) || std::filesystem::file_size(exit) == 0) {
            if (SteadyClock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
        return std::stoi(read_file(exit));
    }
    // Calls the script as ACTION DIRECTORY [MORE...], with the server binary and its flags passed
    // in the environment. The flags travel as one string separated by spaces, so no flag may
    // itself contain a space. The high rate limits keep the players' load from being answered with
    // 429. Output goes to a file named after the action, beside the pair's folder.
    Finished run(const std::string& action, const std::vector<std::string>& more = {}) const {
        std::string flags;
        for (const std::string& flag : cheap_hash_flags()) flags += flag + " ";
        flags += "--save-rate-per-minute 1000000 --auth-rate-per-minute 1000";
        std::vector<std::string> argv = {"env",
                                         "QUILLORY_SERVER=" + server_binary(),
                                         "QUILLORY_SERVE_FLAGS=" + flags,
                                         "bash",
                                         QUILLORY_SOURCE_DIR "/server/scripts/balanced_pair.sh",
                                         action,
                                         dir_.string()};
        argv.insert(argv.end(), more.begin(), more.end());
        return run_program(argv, dir_.parent_path() / (action + ".txt"), 120);
    }

  private:
    std::filesystem::path dir_;
    int port_;
};

TEST(BalancedPairTest, PlayersGoOnThroughAStopAndARollingRestart) {
    TempDir dir;
    const BalancedPair pair(dir);
    // The constructor can only record a failed start, so the test stops here before it talks to a
    // pair that is not there.
    ASSERT_FALSE(HasFailure());
    const Client client(pair.port(), RouteForm::clean);
    std::vector<std::string> tokens;
    for (int i = 0; i < kPlayers; ++i)
        tokens.push_back(client.register_account("p" + std::to_string(i) + "@example.com"));
    SteadyLoad load(pair.port(), tokens);
    // Waiting for answers puts the signal in the middle of running traffic, not before it.
    ASSERT_TRUE(load.wait_for_answers(200));

    ASSERT_EQ(kill(pair.pid("a"), SIGTERM), 0);
    // A timeout gives nullopt, which is not equal to 0 either, so a late exit and a failing exit
    // both fail here.
    EXPECT_EQ(pair.exit_within("a", kDrainTime), 0);
    ASSERT_TRUE(load.wait_for_answers(200)) << "process b answers alone";

    const Finished restart = pair.run("restart");
    EXPECT_EQ(restart.exit_code, 0) << restart.output;
    ASSERT_TRUE(load.wait_for_answers(200));
    const std::vector<Outcome> outcomes = load.stop();
    // The filter accepts every outcome: no moment of the stop or the restart is excused.
    const std::vector<Outcome> failed =
        failures_among(outcomes, [](const Outcome&) { return true; });
    EXPECT_TRUE(failed.empty()) << status_counts(failed) << "of " << outcomes.size();
}

}  // namespace
}  // namespace quillory::test
