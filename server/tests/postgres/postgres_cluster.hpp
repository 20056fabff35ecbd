#pragma once

#include <string>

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

  private:
    TempDir dir_;
    std::string url_;
};

}  // namespace quillory::test
