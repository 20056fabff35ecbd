#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "server/accounts/account_service.hpp"
#include "server/http/database_probe.hpp"
#include "server/http/rate_limiter.hpp"
#include "server/packs/pack_service.hpp"
#include "server/saves/save_service.hpp"

namespace quillory {

// What a handler sees of a request: the route already taken from either URL form.
struct ApiRequest {
    std::string method;
    std::string route;
    std::map<std::string, std::string> params;
    std::string body;
    std::string token;
    std::string remote_addr;
    std::string path;                            // the URL path as sent, without the query
    std::map<std::string, std::string> headers;  // names in lower case
};

struct ApiResponse {
    int status = 200;
    std::string body;
    Archive shared_body;  // instead of body: sent from a buffer that others share
    std::shared_ptr<const StreamedArchive> streamed_body;  // or read and sent piece by piece
    std::string content_type = "application/json";
    // A Cache-Control among these replaces the default "no-store".
    std::vector<std::pair<std::string, std::string>> headers;
};

ApiResponse json_response(int status, const nlohmann::json& body);
ApiResponse json_text_response(int status, std::string body);
ApiResponse error_response(int status, const std::string& message);

struct ApiConfig {
    std::size_t auth_body_bytes = 8 * 1024;
    std::size_t save_body_bytes = 256 * 1024;
    std::size_t other_body_bytes = 1024;  // routes that read no body
    int max_json_depth = 32;
    // Registrations per address and window; sign-ins have their own throttle (accounts).
    std::int64_t auth_attempts_per_window = 10;
    std::int64_t rate_window_seconds = 60;
    AccountPolicy accounts;
    SavePolicy saves;
};

// The routes of the service. Holds no state of its own between requests: everything lives
// in the store, so any number of processes can answer for one database.
class Api {
  public:
    Api(Store& store, const PasswordHasher& hasher, ApiConfig config);
    ApiResponse handle(const ApiRequest& request);
    // The largest body a route takes, known from the head alone, so a larger one is refused
    // before it is read.
    std::size_t body_cap(const std::string& route, const std::string& method) const;
    // Whether the handler may wait (for the database or the password hasher), so that it must
    // run on a worker; one that never waits is answered where the request was read.
    bool waits(const std::string& route, const std::string& method) const;
    // From the start of a stop: /health/ready says so, for a load balancer to send the next
    // requests elsewhere, and every answer closes its connection.
    void begin_stop() { stopping_ = true; }
    bool stopping() const { return stopping_.load(std::memory_order_relaxed); }
    // Whether the handler only reads a local store (one indexed query in a SQLite file, and a
    // write a minute to keep a session alive): quick enough for an I/O thread to run while
    // most of them stay free.
    bool quick_read(const std::string& route, const std::string& method) const;

  private:
    using Handler = ApiResponse (Api::*)(const ApiRequest&, std::int64_t now);
    struct Route {
        const char* path;
        const char* method;
        Handler handler;
        bool waits = true;  // touches the store or the hasher
    };

    ApiResponse health(const ApiRequest&, std::int64_t now);
    ApiResponse readiness(const ApiRequest&, std::int64_t now);
    ApiResponse register_account(const ApiRequest&, std::int64_t now);
    ApiResponse login(const ApiRequest&, std::int64_t now);
    ApiResponse change_password(const ApiRequest&, std::int64_t now);
    ApiResponse logout(const ApiRequest&, std::int64_t now);
    ApiResponse library(const ApiRequest&, std::int64_t now);
    ApiResponse catalogue(const ApiRequest&, std::int64_t now);
    ApiResponse download_pack(const ApiRequest&, std::int64_t now);
    ApiResponse get_save(const ApiRequest&, std::int64_t now);
    ApiResponse post_save(const ApiRequest&, std::int64_t now);
    ApiResponse dispatch(const ApiRequest& request, std::int64_t now);
    nlohmann::json auth_body(const ApiRequest& request) const;

    Store& store_;
    ApiConfig config_;
    AccountService accounts_;
    PackService packs_;
    SaveService saves_;
    RateLimiter limiter_;
    DatabaseProbe probe_;
    std::vector<Route> routes_;
    std::atomic<bool> stopping_{false};
};

}  // namespace quillory
