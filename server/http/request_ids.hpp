#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "server/accounts/tokens.hpp"

namespace quillory {

// Request ids: a random prefix per process and a counter, unique without a system call each.
class RequestIds {
  public:
    RequestIds() : prefix_(random_hex(4) + "-") {}
    std::string next() { return prefix_ + std::to_string(++count_); }

  private:
    std::string prefix_;
    std::atomic<std::uint64_t> count_{0};
};

}  // namespace quillory
