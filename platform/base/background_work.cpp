// One worker thread, started with the first job: a queue of jobs in and a queue of results
// out, both under one mutex.

#include "platform/base/background_work.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace mb {

struct BackgroundWork::Shared {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::deque<Job> jobs;
    std::deque<Result> results;
    std::jthread worker;  // last: it stops and is joined before the queues go

    void work(std::stop_token stop) {
        for (;;) {
            std::unique_lock lock(mutex);
            if (!wake.wait(lock, stop, [this] { return !jobs.empty(); })) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            Result result = job(stop);
            if (stop.stop_requested()) return;
            lock.lock();
            results.push_back(std::move(result));
        }
    }
};

BackgroundWork::BackgroundWork() : shared_(std::make_unique<Shared>()) {}

BackgroundWork::~BackgroundWork() = default;

void BackgroundWork::run(Job job) {
    ++unfinished_;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->jobs.push_back(std::move(job));
        if (!shared_->worker.joinable()) {
            shared_->worker = std::jthread(
                [shared = shared_.get()](std::stop_token stop) { shared->work(std::move(stop)); });
        }
    }
    shared_->wake.notify_one();
}

void BackgroundWork::poll() {
    std::deque<Result> ready;
    {
        std::lock_guard lock(shared_->mutex);
        ready.swap(shared_->results);
    }
    for (Result& result : ready) {
        --unfinished_;
        if (result) result();
    }
}

}  // namespace mb
