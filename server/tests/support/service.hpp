#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/tests/support/process.hpp"
#include "server/tests/support/temp_dir.hpp"

namespace quillory::test {

// The two URL forms the game uses for one route.
enum class RouteForm { clean, query };
std::string form_name(RouteForm form);
std::string url_path(RouteForm form, const std::string& route);

// Flags that keep argon2id cheap enough for many registrations under ASan.
std::vector<std::string> cheap_hash_flags();

// The engine under test: PostgreSQL when QUILLORY_TEST_POSTGRES names a server (set by the
// PostgreSQL test program), else SQLite. Each call gives a new, empty database.
std::string fresh_database_url(const TempDir& dir, const std::string& name);
bool testing_postgres();
void run_sql(const std::string& database_url, const std::string& sql);

struct Reply {
    int status = 0;
    std::string body;
    nlohmann::json json;  // discarded when the body is not JSON
    std::multimap<std::string, std::string> headers;
    std::string header(const std::string& name) const;
};

// quillory-server serve on 127.0.0.1 with a port it picks itself.
class Service {
  public:
    Service(const std::string& database_url, const std::filesystem::path& log,
            std::vector<std::string> extra_flags = cheap_hash_flags());
    // Stops the service and expects a clean exit (a sanitizer report would make it fail).
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    int port() const { return port_; }
    pid_t pid() const { return child_->pid(); }
    const std::filesystem::path& log() const { return log_; }
    int stop() { return child_->stop(); }
    std::optional<int> exit_within(std::chrono::milliseconds time) {
        return child_->exit_within(time);
    }

  private:
    std::filesystem::path log_;
    std::unique_ptr<Child> child_;
    int port_ = 0;
};

// Plain-HTTP client of one service, in one URL form, connecting from `source` (any loopback
// address, 127.0.0.1 unless told) so that a test can be several clients to the service.
class Client {
  public:
    Client(int port, RouteForm form, std::string source = {})
        : port_(port), form_(form), source_(std::move(source)) {}
    Reply get(const std::string& route, const std::string& token = {}) const;
    Reply post(const std::string& route, const nlohmann::json& body,
               const std::string& token = {}) const;
    Reply post_raw(const std::string& route, const std::string& body,
                   const std::string& token = {}) const;
    Reply send(const std::string& method, const std::string& route, const std::string& body,
               const std::string& token) const;
    // A path as it goes on the wire, without the route form applied.
    Reply send_path(const std::string& method, const std::string& path, const std::string& body,
                    const std::string& token) const;

    // Registers an account and returns its token (fails the test otherwise).
    std::string register_account(const std::string& email, const std::string& birthdate = "",
                                 const std::string& password = "correct horse") const;

  private:
    int port_;
    RouteForm form_;
    std::string source_;
};

// A request with these headers and no others of the test's; the body as sent, never
// decompressed.
Reply fetch(int port, const std::string& method, const std::string& path,
            const std::multimap<std::string, std::string>& headers = {});

std::string server_binary();
// The port of the service's "listening on SCHEME://HOST:PORT" line, once it shows in the
// log; 0 when the child ends or 30 seconds pass first.
int wait_for_port(const std::filesystem::path& log, Child& child, const std::string& scheme,
                  const std::string& host = "127.0.0.1");
Finished run_cli(const TempDir& dir, std::vector<std::string> args,
                 const std::filesystem::path& input = {});

}  // namespace quillory::test
