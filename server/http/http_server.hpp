#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "server/http/access_log.hpp"
#include "server/http/dispatch.hpp"

namespace quillory {

struct ListenOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port, reported to on_listening
    std::string tls_cert;
    std::string tls_key;
    bool plain_http = false;
    bool query_routes_only = false;
    std::size_t threads = 64;
    std::size_t max_body_bytes = 256 * 1024;
    int read_timeout_seconds = 10;
    int write_timeout_seconds = 10;
    int keep_alive_seconds = 5;
};

bool is_loopback(const std::string& host);

// Serves the dispatcher's answers until SIGINT or SIGTERM arrives. Both signals must already be
// blocked in every thread (see block_stop_signals). Returns a process exit code.
int serve_http(const ListenOptions& options, const Dispatcher& dispatcher, AccessLog& log,
               const std::function<void(int port)>& on_listening);
void block_stop_signals();

}  // namespace quillory
