#include "server/http/http_server.hpp"

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "server/accounts/tokens.hpp"
#include "server/version.hpp"

namespace quillory {

namespace {

constexpr const char* kRequestIdHeader = "X-Request-Id";
constexpr const char* kTimingHeader = "Server-Timing";

// The route of either URL form: ".../v1/ROUTE" or ".../v1/index.php?route=ROUTE".
std::optional<std::string> route_of(const httplib::Request& req, bool query_routes_only) {
    const std::string base = kApiBase;
    if (req.path == base + "/index.php") {
        if (!req.has_param("route")) return std::nullopt;
        std::string route = req.get_param_value("route");
        if (!route.starts_with("/")) route.insert(0, "/");
        return route;
    }
    if (!query_routes_only && req.path.starts_with(base + "/")) return req.path.substr(base.size());
    return std::nullopt;
}

std::string bearer_token(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    return header.starts_with(kBearer) ? header.substr(kBearer.size()) : std::string();
}

ApiRequest api_request(const httplib::Request& req, std::string route) {
    ApiRequest request;
    request.method = req.method;
    request.route = std::move(route);
    request.body = req.body;
    request.token = bearer_token(req);
    request.remote_addr = req.remote_addr;
    for (const auto& [name, value] : req.params)
        if (name != "route") request.params.emplace(name, value);
    request.path = req.path;
    for (const auto& [name, value] : req.headers) {
        std::string lower_name = name;
        for (char& c : lower_name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        request.headers.emplace(std::move(lower_name), value);
    }
    return request;
}

void write_response(const ApiResponse& answer, httplib::Response& res) {
    res.status = answer.status;
    res.set_header("Cache-Control", "no-store");
    for (const auto& [name, value] : answer.headers) {
        if (name == "Cache-Control") res.headers.erase("Cache-Control");
        res.set_header(name, value);
    }
    if (!answer.shared_body) {
        res.set_content(answer.body, answer.content_type);
        return;
    }
    const Archive bytes = answer.shared_body;
    res.set_content_provider(
        bytes->size(), answer.content_type,
        [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(bytes->data() + offset, length);
        });
}

const char* fallback_error(int status) {
    switch (status) {
        case 400:
            return "The request could not be read.";
        case 413:
            return "The request is too large.";
        case 404:
            return "There is no such route.";
        default:
            return "The request failed.";
    }
}

double header_number(const httplib::Response& res, const char* name, const char* prefix) {
    const std::string value = res.get_header_value(name);
    return value.starts_with(prefix) ? std::atof(value.c_str() + std::strlen(prefix)) : 0.0;
}

// Request ids: a random prefix per process and a counter, unique without a system call each.
class RequestIds {
  public:
    RequestIds() : prefix_(random_hex(4) + "-") {}
    std::string next() { return prefix_ + std::to_string(++count_); }

  private:
    std::string prefix_;
    std::atomic<std::uint64_t> count_{0};
};

void configure(httplib::Server& server, const ListenOptions& options, const Dispatcher& dispatcher,
               AccessLog& log, RequestIds& ids) {
    const bool query_only = options.query_routes_only;
    const httplib::Server::Handler handler =
        [&dispatcher, &ids, query_only](const httplib::Request& req, httplib::Response& res) {
            const auto started = std::chrono::steady_clock::now();
            const std::optional<std::string> route = route_of(req, query_only);
            const ApiResponse answer =
                dispatcher.answer(api_request(req, route.value_or("")), route.has_value());
            write_response(answer, res);
            const std::chrono::duration<double, std::milli> spent =
                std::chrono::steady_clock::now() - started;
            res.set_header(kRequestIdHeader, ids.next());
            res.set_header(kTimingHeader, "app;dur=" + std::to_string(spent.count()));
        };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);
    // httplib's own refusals (body over the cap, unreadable request) answer in JSON too.
    const httplib::Server::HandlerWithResponse fallback = [&ids](const httplib::Request&,
                                                                 httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        write_response(error_response(res.status, fallback_error(res.status)), res);
        if (!res.has_header(kRequestIdHeader)) res.set_header(kRequestIdHeader, ids.next());
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(fallback);
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            write_response(error_response(500, "The service had a problem."), res);
        });
    server.set_logger(
        [&log, query_only](const httplib::Request& req, const httplib::Response& res) {
            const std::optional<std::string> route = route_of(req, query_only);
            log.write({res.get_header_value(kRequestIdHeader), req.remote_addr, req.method,
                       route ? *route : req.path, res.status,
                       header_number(res, kTimingHeader, "app;dur=")});
        });
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(options.max_body_bytes);
    server.set_read_timeout(options.read_timeout_seconds);
    server.set_write_timeout(options.write_timeout_seconds);
    server.set_keep_alive_timeout(options.keep_alive_seconds);
    server.set_keep_alive_max_count(10000);
    const std::size_t threads = options.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
}

}  // namespace

bool is_loopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

void block_stop_signals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

int serve_http(const ListenOptions& options, const Dispatcher& dispatcher, AccessLog& log,
               const std::function<void(int port)>& on_listening) {
    std::unique_ptr<httplib::Server> server;
    if (options.plain_http) {
        server = std::make_unique<httplib::Server>();
    } else {
        server =
            std::make_unique<httplib::SSLServer>(options.tls_cert.c_str(), options.tls_key.c_str());
        if (!server->is_valid()) {
            std::fprintf(stderr, "cannot load the TLS certificate or key\n");
            return 1;
        }
    }
    RequestIds ids;
    configure(*server, options, dispatcher, log, ids);
    int port = options.port;
    if (port == 0)
        port = server->bind_to_any_port(options.host);
    else if (!server->bind_to_port(options.host, port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    std::thread stopper([&server] {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGINT);
        sigaddset(&stop, SIGTERM);
        int signal_number = 0;
        sigwait(&stop, &signal_number);
        server->stop();
    });
    on_listening(port);
    const bool ok = server->listen_after_bind();
    if (stopper.joinable()) {
        // listen ended without a signal (an error): wake the stopper so it can end.
        if (!ok) pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return ok ? 0 : 1;
}

}  // namespace quillory
