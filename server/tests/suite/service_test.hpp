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
    // The same service seen from another loopback address.
    Client client_from(const std::string& source) {
        client();
        return Client(service_->port(), GetParam(), source);
    }
    Finished cli(std::vector<std::string> args, const std::filesystem::path& input = {});
    const std::string& database() const { return database_; }
    std::string log() const { return read_file(dir_ / "service.log"); }

    TempDir dir_;

  private:
    std::string database_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<Client> client_;
};

// Bodies of the two sign-in routes, with the rest of the members filled in.
nlohmann::json registration(const std::string& email, const std::string& username,
                            const std::string& password = "correct horse");
nlohmann::json login_body(const std::string& email, const std::string& password);

std::string form_test_name(const ::testing::TestParamInfo<RouteForm>& info);

}  // namespace quillory::test
