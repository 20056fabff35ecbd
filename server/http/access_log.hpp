#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace quillory {

struct AccessEntry {
    std::string request_id;
    std::string remote_addr;
    std::string method;
    std::string route;  // the route only: no query, so no value a client sent
    int status = 0;
    double milliseconds = 0;
};

// One line per request. Never given a body, a header or a query, so no password, token or
// save can reach it.
class AccessLog {
  public:
    explicit AccessLog(std::FILE* out) : out_(out) {}
    void write(const AccessEntry& entry);

  private:
    std::FILE* out_;
    std::mutex mutex_;
};

// Printable ASCII only, and short: a route comes from the client.
std::string loggable(const std::string& text);

}  // namespace quillory
