#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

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
// save can reach it. Lines are gathered in memory and written by a thread of their own a few
// times a second, so requests never wait for the disk or for each other's writes.
class AccessLog {
  public:
    explicit AccessLog(std::FILE* out);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;
    void write(const AccessEntry& entry);

  private:
    void drain();

    std::FILE* out_;
    std::string pending_;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread writer_;
};

// Printable ASCII only, and short: a route comes from the client.
std::string loggable(const std::string& text);

}  // namespace quillory
