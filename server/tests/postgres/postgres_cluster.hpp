#pragma once

#include <string>
#include <vector>

#include "server/tests/support/temp_dir.hpp"

namespace quillory::test {

// A throw-away PostgreSQL server from Debian's binaries: initdb and pg_ctl in a temp folder,
// run as the unprivileged postgres user when the tests run as root. Stopped when destroyed.
class PostgresCluster {
  public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    // postgresql://postgres@127.0.0.1:PORT (append "/DATABASE").
    const std::string& url() const { return url_; }
    // The server stopped (its clients cut off at once) and started again on the same port.
    void stop();
    void start();
    // What an operator's `pg_ctl restart -m fast` does: backends told to end, then a new server.
    void restart();

  private:
    void pg_ctl(const std::vector<std::string>& action, const char* output);

    TempDir dir_;
    std::vector<std::string> prefix_;  // runs the tools as the postgres user under root
    int port_ = 0;
    std::string url_;
};

}  // namespace quillory::test
