#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillory::test {

using SteadyClock = std::chrono::steady_clock;

// One answer the players got, with when its request started and ended.
struct Outcome {
    SteadyClock::time_point started;
    SteadyClock::time_point ended;
    int status = 0;  // 0: no answer (refused, reset or timed out)
    bool retry_after = false;
    bool save = false;
    int player = 0;
    int level = 0;  // the level id a save uploaded
};

// Players, one thread each, that read their library and upload a save by turns on one
// keep-alive connection, until stopped. Save n of a player adds level id n to its save, so an
// acknowledged save can be looked for afterwards.
class SteadyLoad {
  public:
    SteadyLoad(int port, std::vector<std::string> tokens);
    ~SteadyLoad();
    SteadyLoad(const SteadyLoad&) = delete;
    SteadyLoad& operator=(const SteadyLoad&) = delete;

    // Waits until `more` answers have come after the call; false when `limit` passes first.
    bool wait_for_answers(std::size_t more,
                          std::chrono::seconds limit = std::chrono::seconds(60)) const;
    // Waits until `done` holds for the answers so far; false when `limit` passes first.
    using Condition = std::function<bool(const std::vector<Outcome>&)>;
    bool wait_until(const Condition& done,
                    std::chrono::seconds limit = std::chrono::seconds(60)) const;
    std::vector<Outcome> stop();

  private:
    void play(int player, const std::string& token);

    int port_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    std::vector<Outcome> outcomes_;
    std::vector<std::thread> players_;
};

std::vector<Outcome> failures_among(const std::vector<Outcome>& outcomes,
                                    const std::function<bool(const Outcome&)>& select);
// "N x STATUS" per status, for a failure message.
std::string status_counts(const std::vector<Outcome>& outcomes);

}  // namespace quillory::test
