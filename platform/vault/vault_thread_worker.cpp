// Where the vault's calls run: one worker thread, a queue of jobs in and a queue of answers
// out, both under one mutex.

#include "platform/vault/vault_thread.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace mb {

struct VaultThread::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<std::function<void()>(CredentialVault&)>> jobs;
    std::deque<std::function<void()>> answers;
    bool stopping = false;
    std::thread worker;

    void run(const VaultOptions& options) {
        CredentialVault vault(options);
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;  // stopping, and every request carried out
            auto job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            std::function<void()> answer = job(vault);
            lock.lock();
            answers.push_back(std::move(answer));
        }
    }
};

VaultThread::VaultThread(VaultOptions options) : shared_(std::make_shared<Shared>()) {
    shared_->worker = std::thread(
        [shared = shared_.get(), options = std::move(options)] { shared->run(options); });
}

VaultThread::~VaultThread() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_one();
    shared_->worker.join();
}

void VaultThread::request(std::function<std::function<void()>(CredentialVault&)> job) {
    ++unanswered_;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->jobs.push_back(std::move(job));
    }
    shared_->wake.notify_one();
}

void VaultThread::poll() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(shared_->mutex);
        ready.swap(shared_->answers);
    }
    for (std::function<void()>& answer : ready) {
        --unanswered_;
        answer();
    }
}

}  // namespace mb
