#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/accounts/password_hasher.hpp"

namespace quillory {

// argon2id in child processes, one hash at a time each. libsodium maps and unmaps the whole
// memory area of every hash, and the threads of one process queue on its address-space lock
// while doing so: twelve threads hash at less than half the rate of twelve processes.
// The children are forked, so construct this while the process still has a single thread.
// They end when this object closes their sockets, or when the service dies. A child that dies
// (killed, out of memory) is retired and its calls are hashed in the calling thread, so a
// sign-in never fails for it; with no child left every call hashes in its thread.
class HashProcesses {
  public:
    explicit HashProcesses(std::size_t count);
    ~HashProcesses();
    HashProcesses(const HashProcesses&) = delete;
    HashProcesses& operator=(const HashProcesses&) = delete;

    // Nullopt when the child could not hash (out of memory).
    std::optional<std::string> hash(const std::string& password, const Argon2Cost& cost);
    bool verify(const std::string& encoded, const std::string& password);

  private:
    struct Child {
        int socket = -1;
        pid_t pid = -1;
    };
    struct Outcome {
        bool answered = false;  // false: no child took the call
        std::optional<std::string> result;
    };
    // One request and its answer on a child leased for the call.
    Outcome call(char operation, const std::vector<std::string>& fields);
    void retire(std::size_t child);

    std::vector<Child> children_;
    std::vector<std::size_t> idle_;
    std::size_t live_ = 0;
    std::mutex mutex_;
    std::condition_variable returned_;
};

}  // namespace quillory
