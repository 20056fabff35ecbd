#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/tests/support/service.hpp"

namespace quillory::test {

// One service on a fresh database of the engine under test, asked in one URL form. Runs in
// the SQLite test program and again in the PostgreSQL one.
class ServiceTest : public ::testing::TestWithParam<RouteForm> {
  protected:
    void SetUp() override { database_ = fresh_database_url(dir_, "main"); }

    // Starts the service with the demo packs and a cheap hash, plus `flags`.
    void start(std::vector<std::string> flags = {});
    const Client& client() {
        if (!service_) start();
        return *client_;
    }
    Finished cli(std::vector<std::string> args);
    const std::string& database() const { return database_; }
    std::string log() const { return read_file(dir_ / "service.log"); }

    TempDir dir_;

  private:
    std::string database_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<Client> client_;
};

std::string form_test_name(const ::testing::TestParamInfo<RouteForm>& info);

}  // namespace quillory::test
