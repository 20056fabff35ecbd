// The requests and their answers; where the calls run is vault_thread_worker.cpp's.

#include "platform/vault/vault_thread.hpp"

namespace mb {

// The outer function calls the vault where the jobs run; the one it returns runs in poll(). So
// backend_ and the callback are touched only on the polling thread and need no lock.
void VaultThread::load(Loaded answer) {
    request(
        [this, answer = std::move(answer)](CredentialVault& vault) -> std::function<void()> {
            std::optional<std::string> secret = vault.load();
            const VaultBackend backend = vault.backend();
            return [this, answer, backend, secret = std::move(secret)]() mutable {
                backend_ = backend;
                if (answer) answer(std::move(secret));
            };
        },
        false);
}

void VaultThread::store(std::string secret, Done answer) {
    request(
        [this, secret = std::move(secret),
         answer = std::move(answer)](CredentialVault& vault) -> std::function<void()> {
            const bool ok = vault.store(secret);
            const VaultBackend backend = vault.backend();
            return [this, answer, backend, ok] {
                backend_ = backend;
                if (answer) answer(ok);
            };
        },
        true);
}

void VaultThread::erase(Done answer) {
    // Goes through store() so that it counts as a change of the secret: it keeps its place in the
    // queue, and is carried out at the end if it is the last change.
    store(std::string(), std::move(answer));
}

}  // namespace mb
