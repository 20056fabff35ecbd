#pragma once
// The credential vault on a thread of its own. A call into the Secret Service may wait for its
// whole budget (a silent bus, a keyring waiting on a prompt), and no frame may wait with it:
// requests are queued and run one at a time in the order made, so the last store or erase asked
// for is what the vault holds in the end; each answer comes back through poll(), on the thread
// that calls it (the frame loop's). The vault itself, whose making asks the bus, is made on the
// thread too. When the object goes away, the last store or erase not yet carried out still is
// (a token stored just before quitting is kept), loads not started are dropped, and no answer
// runs; the game waits a moment for that and then quits without it (a keyring stuck on a
// prompt must not hold the window). In the browser, whose vault answers at once, the calls run
// when made and only their answers wait for poll().

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/vault/credential_vault.hpp"

namespace mb {

class VaultThread {
  public:
    using Loaded = std::function<void(std::optional<std::string> secret)>;
    using Done = std::function<void(bool ok)>;

    explicit VaultThread(VaultOptions options);
    ~VaultThread();
    VaultThread(const VaultThread&) = delete;
    VaultThread& operator=(const VaultThread&) = delete;

    void load(Loaded answer);
    // An empty secret erases.
    void store(std::string secret, Done answer = {});
    void erase(Done answer = {});

    // Runs the answers that have come, in the order of their requests.
    void poll();
    // A request whose answer has not run yet.
    bool busy() const { return unanswered_ > 0; }
    // Where the secret went, as of the last answer run.
    VaultBackend backend() const { return backend_; }

  private:
    struct Shared;
    // A job that changes the secret is the one kept for the end if it is the last of them.
    void request(std::function<std::function<void()>(CredentialVault&)> job, bool changes_secret);

    std::shared_ptr<Shared> shared_;
    int unanswered_ = 0;
    VaultBackend backend_ = VaultBackend::none;
};

}  // namespace mb
