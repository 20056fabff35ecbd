// One worker thread, started with the first job: a queue of jobs in and a queue of results
// out, both under one mutex.

#include "platform/base/background_work.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace mb {

// What the owner's thread and the worker share. The worker holds a raw pointer to it, valid
// because the destructor joins before shared_ is freed.
struct BackgroundWork::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::deque<Result> results;
    std::atomic<bool> stopping{false};
    std::thread worker;

    void work() {
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping.load() || !jobs.empty(); });
            // Tested before a job is taken, so jobs not yet started are dropped.
            if (stopping.load()) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            // Runs unlocked, so run and poll on the owner's thread do not wait for a job to end.
            Result result = job(StopToken(stopping));
            lock.lock();
            if (stopping.load()) return;
            results.push_back(std::move(result));
        }
    }
};

BackgroundWork::BackgroundWork() : shared_(std::make_unique<Shared>()) {}

BackgroundWork::~BackgroundWork() {
    {
        std::lock_guard lock(shared_->mutex);
        // Set under the mutex though atomic: otherwise the worker could test it, miss the notify
        // and sleep for good.
        shared_->stopping = true;
    }
    shared_->wake.notify_one();
    if (shared_->worker.joinable()) shared_->worker.join();
}

void BackgroundWork::run(Job job) {
    ++unfinished_;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->jobs.push_back(std::move(job));
        if (!shared_->worker.joinable()) {
            shared_->worker = std::thread([shared = shared_.get()] { shared->work(); });
        }
    }
    shared_->wake.notify_one();
}

void BackgroundWork::poll() {
    std::deque<Result> ready;
    {
        std::lock_guard lock(shared_->mutex);
        // Swapped out so that results run unlocked and may call run themselves.
        ready.swap(shared_->results);
    }
    for (Result& result : ready) {
        // Counted down first, so a result that asks busy() no longer counts itself.
        --unfinished_;
        if (result) result();
    }
}

}  // namespace mb
