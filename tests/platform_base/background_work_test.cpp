/*
 * Checks the path of a job: it runs on another thread and returns a result, which waits until
 * poll() runs it on the polling thread. The tests log what ran and where, then destroy the object
 * with a job still running. Waiting is bounded by a deadline, so a stuck job fails the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/background_work.hpp"

namespace mb {
namespace {

// Polls until every job's result has run, for at most a few seconds.
bool poll_until_finished(BackgroundWork& work) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (work.busy() && std::chrono::steady_clock::now() < deadline) {
        work.poll();
        std::this_thread::yield();
    }
    return !work.busy();
}

TEST(BackgroundWork, JobsRunOffThePollingThreadAndResultsRunOnItInOrder) {
    BackgroundWork work;
    const std::thread::id poller = std::this_thread::get_id();
    std::vector<std::string> log;
    std::atomic<bool> job_on_poller{false};
    for (const char* name : {"first", "second", "third"}) {
        // The name is captured by value because the loop variable has moved on by the time the job
        // and its result run.
        work.run([&, name](StopToken) -> BackgroundWork::Result {
            if (std::this_thread::get_id() == poller) job_on_poller = true;
            return [&, name] {
                EXPECT_EQ(std::this_thread::get_id(), poller);
                log.push_back(name);
                // A result may give the next job.
                if (std::string(name) == "second") {
                    work.run([&](StopToken) -> BackgroundWork::Result {
                        return [&] { log.push_back("given by second"); };
                    });
                }
            };
        });
    }
    // A job counts as unfinished until its result has run, so the count is 3 however far the other
    // thread has come.
    EXPECT_EQ(work.unfinished(), 3u);
    EXPECT_TRUE(log.empty()) << "results wait for poll()";
    ASSERT_TRUE(poll_until_finished(work));
    EXPECT_FALSE(job_on_poller.load());
    // The job given by the second result goes behind the third, which was already queued.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third", "given by second"}));
}

TEST(BackgroundWork, DestructionStopsTheRunningJobAndDropsTheRest) {
    std::latch started(1);
    std::atomic<bool> saw_stop{false};
    std::atomic<bool> later_job_ran{false};
    bool result_ran = false;
    {
        // The inner scope destroys the work at its closing brace, while the flags its jobs write
        // to live on to be checked.
        BackgroundWork work;
        work.run([&](StopToken stop) -> BackgroundWork::Result {
            started.count_down();
            while (!stop.stop_requested()) std::this_thread::yield();
            saw_stop = true;
            return [&] { result_ran = true; };
        });
        work.run([&](StopToken) -> BackgroundWork::Result {
            later_job_ran = true;
            return {};
        });
        // Without this wait the destructor could come before the first job had started, and that
        // job might never see the stop.
        started.wait();
    }
    EXPECT_TRUE(saw_stop.load());
    EXPECT_FALSE(later_job_ran.load());
    EXPECT_FALSE(result_ran);
}

TEST(BackgroundWork, NothingGivenStartsNothing) {
    BackgroundWork work;
    work.poll();
    EXPECT_FALSE(work.busy());
}

}  // namespace
}  // namespace mb
