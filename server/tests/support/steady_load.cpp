/*
 * Keeps a service under load from one thread per token while a test does something else to it.
 * Each thread loops in play and appends an Outcome per request to outcomes_ under mutex_, then
 * wakes the waiters on answered_. stop raises stopping_, joins the threads and returns a copy of
 * the outcomes.
 */
#include "server/tests/support/steady_load.hpp"

#include <httplib.h>

#include <map>
#include <nlohmann/json.hpp>

#include "server/version.hpp"

namespace quillory::test {

SteadyLoad::SteadyLoad(int port, std::vector<std::string> tokens) : port_(port) {
    // The thread holds its own copy of the token, because the constructor's vector is gone once it
    // returns.
    for (std::size_t i = 0; i < tokens.size(); ++i)
        players_.emplace_back([this, i, token = tokens[i]] { play(static_cast<int>(i), token); });
}

SteadyLoad::~SteadyLoad() {
    // Destroying a thread that has not been joined would end the program.
    stop();
}

void SteadyLoad::play(int player, const std::string& token) {
    httplib::Client client("127.0.0.1", port_);
    client.set_keep_alive(true);
    client.set_read_timeout(30);
    const httplib::Headers headers = {{"Authorization", "Bearer " + token},
                                      {"User-Agent", "QuilloryOstrel/marbleton"}};
    const std::string base = kApiBase;
    // stopping_ is read between requests, so stop waits for a request in progress to finish or
    // time out.
    for (int turn = 0; !stopping_; ++turn) {
        Outcome outcome;
        outcome.player = player;
        outcome.save = turn % 2 == 1;
        // Turns 1, 3 and 5 upload levels 0, 1 and 2. Reads get a number too, so look at `save`
        // before using it.
        outcome.level = turn / 2;
        outcome.started = SteadyClock::now();
        const nlohmann::json save = {{"app_slug", "marbleton"},
                                     {"save", {{"completed_level_ids", {outcome.level}}}}};
        const httplib::Result result =
            outcome.save ? client.Post(base + "/save", headers, save.dump(), "application/json")
                         : client.Get(base + "/me/library", headers);
        outcome.ended = SteadyClock::now();
        if (result) {
            outcome.status = result->status;
            outcome.retry_after = result->has_header("Retry-After");
        }
        {
            const std::lock_guard lock(mutex_);
            outcomes_.push_back(outcome);
        }
        answered_.notify_all();
        // A refused request is asked again soon, not at once, as the game does.
        if (outcome.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool SteadyLoad::wait_for_answers(std::size_t more, std::chrono::seconds limit) const {
    std::unique_lock lock(mutex_);
    // Counts from the outcomes at the time of the call; requests that got no answer are recorded
    // and count too.
    const std::size_t target = outcomes_.size() + more;
    return answered_.wait_for(lock, limit, [&] { return outcomes_.size() >= target; });
}

bool SteadyLoad::wait_until(const Condition& done, std::chrono::seconds limit) const {
    std::unique_lock lock(mutex_);
    // `done` runs with mutex_ held, so it must not call this object's waits or stop, which lock it
    // again.
    return answered_.wait_for(lock, limit, [&] { return done(outcomes_); });
}

std::vector<Outcome> SteadyLoad::stop() {
    stopping_ = true;
    // Joined threads are skipped, so stop can be called again, as the destructor does.
    for (std::thread& player : players_)
        if (player.joinable()) player.join();
    const std::lock_guard lock(mutex_);
    return outcomes_;
}

std::vector<Outcome> failures_among(const std::vector<Outcome>& outcomes,
                                    const std::function<bool(const Outcome&)>& select) {
    std::vector<Outcome> failed;
    // Status 0, a request without an answer, counts as a failure too.
    for (const Outcome& outcome : outcomes)
        if (outcome.status != 200 && select(outcome)) failed.push_back(outcome);
    return failed;
}

std::string status_counts(const std::vector<Outcome>& outcomes) {
    // Sorted by status: forty 200s and one lost request give "1 x 0 40 x 200 ".
    std::map<int, int> counts;
    for (const Outcome& outcome : outcomes) ++counts[outcome.status];
    std::string text;
    for (const auto& [status, count] : counts)
        text += std::to_string(count) + " x " + std::to_string(status) + " ";
    return text;
}

}  // namespace quillory::test
