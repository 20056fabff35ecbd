#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "server/http/access_log.hpp"
#include "server/http/connection_table.hpp"
#include "server/http/dispatch.hpp"
#include "server/http/http_connection.hpp"

namespace quillory {

// A stop: readiness goes at once, the listener after `grace` (time for a load balancer's
// health check to see it), and the process once its connections are done or `drain` (counted
// from the signal) is over.
struct StopTimes {
    std::chrono::milliseconds grace{0};
    std::chrono::milliseconds drain{10000};
};

struct ListenOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port, reported to on_listening
    std::string tls_cert;
    std::string tls_key;
    bool allow_readable_tls_key = false;
    bool plain_http = false;  // only when every address the host resolves to is loopback
    bool query_routes_only = false;
    std::size_t threads = 64;    // workers running the handlers
    std::size_t io_threads = 0;  // threads reading and writing connections; 0: one per core
    ConnectionLimits limits;
    ConnectionCaps caps;
    std::vector<std::string> trusted_proxies;  // CIDR networks
    StopTimes stop;
};

// Serves the dispatcher's answers (with the API's body caps) until SIGINT or SIGTERM arrives,
// then stops as options.stop says. Both signals must already be blocked in every thread (see
// block_stop_signals). Returns a process exit code.
int serve_http(const ListenOptions& options, Api& api, const Dispatcher& dispatcher, AccessLog& log,
               const std::function<void(int port)>& on_listening);
void block_stop_signals();

}  // namespace quillory
