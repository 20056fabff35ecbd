#pragma once
// Work too long for a frame (unpacking a downloaded archive, reading and checking a large
// answer) done off the frame loop. A job runs on a thread of its own and returns what is to be
// done with its result on the frame loop's thread; poll() runs those, in the order the jobs
// were given. Jobs run one at a time in that order, so a job may rely on the ones before it
// having finished. A job should look at its stop token between steps: on destruction the running
// job is asked to stop and waited for, jobs not started are dropped, and no result runs.
//
// In the browser, which has no threads here, poll() runs the oldest job and then its result:
// the frame that gave the job goes on, the next one carries it.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace mb {

// Whether the job's owner is going away. (Not std::stop_token: the libc++ of emscripten and of
// the clang build has none yet.)
class StopToken {
  public:
    explicit StopToken(const std::atomic<bool>& stopping) : stopping_(&stopping) {}
    bool stop_requested() const { return stopping_->load(std::memory_order_relaxed); }

  private:
    const std::atomic<bool>* stopping_;
};

class BackgroundWork {
  public:
    using Result = std::function<void()>;
    using Job = std::function<Result(StopToken)>;

    BackgroundWork();
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    void run(Job job);
    // Runs the results of the jobs that have finished, oldest first.
    void poll();
    // Jobs given whose results have not run yet.
    std::size_t unfinished() const { return unfinished_; }
    bool busy() const { return unfinished_ > 0; }

  private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
    std::size_t unfinished_ = 0;
};

}  // namespace mb
