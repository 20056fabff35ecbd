// Where the vault's calls run: one worker thread, a queue of jobs in and a queue of answers
// out, both under one mutex.

#include "platform/vault/vault_thread.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace mb {
namespace {

// How long quitting waits for the last store or erase. A keyring answers in milliseconds; one
// that waits on a prompt or a silent bus would take the whole budget of its call.
constexpr std::chrono::seconds kQuitWait{2};

}  // namespace

struct VaultThread::Shared {
    struct Job {
        std::function<std::function<void()>(CredentialVault&)> run;
        bool changes_secret = false;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::deque<std::function<void()>> answers;
    bool running = false;
    bool stopping = false;
    std::thread worker;

    void run(const VaultOptions& options) {
        CredentialVault vault(options);
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) break;  // stopping, and every request kept carried out
            Job job = std::move(jobs.front());
            jobs.pop_front();
            running = true;
            lock.unlock();
            std::function<void()> answer = job.run(vault);
            lock.lock();
            running = false;
            if (!stopping) answers.push_back(std::move(answer));
        }
        idle.notify_all();
    }

    // Keeps of the queue only the last job that changes the secret.
    void keep_last_change() {
        const auto last = std::find_if(jobs.rbegin(), jobs.rend(),
                                       [](const Job& job) { return job.changes_secret; });
        std::deque<Job> kept;
        if (last != jobs.rend()) kept.push_back(std::move(*last));
        jobs.swap(kept);
    }
};

VaultThread::VaultThread(VaultOptions options) : shared_(std::make_shared<Shared>()) {
    // The thread holds the shared state too: a quit that stops waiting for it leaves it behind.
    shared_->worker =
        std::thread([shared = shared_, options = std::move(options)] { shared->run(options); });
}

VaultThread::~VaultThread() {
    std::unique_lock lock(shared_->mutex);
    shared_->keep_last_change();
    shared_->stopping = true;
    shared_->wake.notify_one();
    const bool finished = shared_->idle.wait_for(lock, kQuitWait, [shared = shared_.get()] {
        return shared->jobs.empty() && !shared->running;
    });
    lock.unlock();
    if (finished) {
        shared_->worker.join();
    } else {
        shared_->worker.detach();
    }
}

void VaultThread::request(std::function<std::function<void()>(CredentialVault&)> job,
                          bool changes_secret) {
    ++unanswered_;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->jobs.push_back({std::move(job), changes_secret});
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
