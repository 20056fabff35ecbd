// The browser's form: its vault answers at once from the page's copy (credential_vault_web.cpp),
// so each call runs when it is made, and its answer still waits for poll() as on the desktop.

#include <deque>

#include "platform/vault/vault_thread.hpp"

namespace mb {

struct VaultThread::Shared {
    explicit Shared(VaultOptions options) : vault(std::move(options)) {}
    CredentialVault vault;
    std::deque<std::function<void()>> answers;
};

VaultThread::VaultThread(VaultOptions options)
    : shared_(std::make_shared<Shared>(std::move(options))) {}

VaultThread::~VaultThread() = default;

void VaultThread::request(std::function<std::function<void()>(CredentialVault&)> job, bool) {
    ++unanswered_;
    shared_->answers.push_back(job(shared_->vault));
}

void VaultThread::poll() {
    std::deque<std::function<void()>> ready;
    ready.swap(shared_->answers);
    for (std::function<void()>& answer : ready) {
        --unanswered_;
        answer();
    }
}

}  // namespace mb
