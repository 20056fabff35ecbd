#pragma once

#include <stdexcept>
#include <string>

namespace quillory {

// An answer other than success: the status and a sentence a player can read. Thrown by the
// rules and caught by the dispatcher, which turns it into {"ok":false,"error":...}.
class ServiceError : public std::runtime_error {
  public:
    ServiceError(int status, const std::string& message, int retry_after = 0)
        : std::runtime_error(message), status_(status), retry_after_(retry_after) {}
    int status() const { return status_; }
    int retry_after() const { return retry_after_; }

  private:
    int status_;
    int retry_after_;
};

}  // namespace quillory
