// The browser's form: no threads, so each poll runs the oldest job and then its result.

#include <deque>

#include "platform/base/background_work.hpp"

namespace mb {

struct BackgroundWork::Shared {
    std::atomic<bool> stopping{false};  // never set: a page that goes away takes its jobs along
    std::deque<Job> jobs;
};

BackgroundWork::BackgroundWork() : shared_(std::make_unique<Shared>()) {}

BackgroundWork::~BackgroundWork() = default;

void BackgroundWork::run(Job job) {
    ++unfinished_;
    shared_->jobs.push_back(std::move(job));
}

void BackgroundWork::poll() {
    if (shared_->jobs.empty()) return;
    Job job = std::move(shared_->jobs.front());
    shared_->jobs.pop_front();
    Result result = job(StopToken(shared_->stopping));
    --unfinished_;
    if (result) result();
}

}  // namespace mb
