#include "server/http/http_server.hpp"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "server/http/listen_address.hpp"
#include "server/http/live_connections.hpp"
#include "server/http/tls_context.hpp"

namespace quillory {

namespace {

// The cores this process may run on (a taskset, a container's cpuset), not the machine's: more
// I/O threads than cores only take turns with the workers.
std::size_t usable_cores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cores)));
    }
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

// Any number of connections: as many descriptors as the system lets this process have.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

template <class Stream>
asio::awaitable<void> serve_counted(Stream stream, ConnectionContext& context,
                                    LiveConnections::Ticket) {
    co_await serve_connection(std::move(stream), context);
}

// One I/O context per I/O thread, connections dealt out in turn: a connection lives on one
// thread, so its handlers need no strand, and the threads share no scheduler lock (with one
// context run by every thread, that lock was where a busy service spent its time).
class IoContexts {
  public:
    explicit IoContexts(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            contexts_.push_back(std::make_unique<asio::io_context>(1));
            keep_.push_back(asio::make_work_guard(*contexts_.back()));
        }
    }
    asio::io_context& first() { return *contexts_.front(); }
    asio::io_context& next() { return *contexts_[next_++ % contexts_.size()]; }
    void run_all() {
        std::vector<std::thread> threads;
        for (auto& context : contexts_) threads.emplace_back([&context] { context->run(); });
        for (std::thread& thread : threads) thread.join();
    }
    void stop_all() {
        for (auto& context : contexts_) context->stop();
    }

  private:
    std::vector<std::unique_ptr<asio::io_context>> contexts_;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep_;
    std::size_t next_ = 0;  // only the accepting context deals
};

asio::awaitable<void> accept_connections(tcp::acceptor& acceptor, IoContexts& ios,
                                         ConnectionContext& context, asio::ssl::context* tls,
                                         LiveConnections& live, LiveConnections::Ticket) {
    asio::steady_timer pause(ios.first());
    for (;;) {
        const asio::any_io_executor home = ios.next().get_executor();
        auto [ec, socket] =
            co_await acceptor.async_accept(home, asio::as_tuple(asio::use_awaitable));
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
        if (ec) {  // out of descriptors, most likely: let closing connections free some
            pause.expires_after(std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
            continue;
        }
        socket.set_option(tcp::no_delay(true), ec);
        beast::tcp_stream stream(std::move(socket));
        if (tls)
            asio::co_spawn(
                home,
                serve_counted(beast::ssl_stream<beast::tcp_stream>(std::move(stream), *tls),
                              context, LiveConnections::Ticket(live)),
                asio::detached);
        else
            asio::co_spawn(home,
                           serve_counted(std::move(stream), context, LiveConnections::Ticket(live)),
                           asio::detached);
    }
}

sigset_t stop_signals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    return stop;
}

void wait_for_stop_signal() {
    const sigset_t stop = stop_signals();
    int signal_number = 0;
    sigwait(&stop, &signal_number);
}

// The time, or less when a second stop signal asks to hurry.
void wait_unless_signalled(std::chrono::milliseconds time) {
    const sigset_t stop = stop_signals();
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (auto left = time; left.count() > 0;) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout{static_cast<time_t>(seconds.count()),
                               static_cast<long>((left - seconds).count() * 1000000)};
        if (sigtimedwait(&stop, nullptr, &timeout) >= 0) return;
        left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
    }
}

// Unready first; new connections still accepted through the grace, then only the open ones
// served, each closed after its next answer, until none is left or the drain time is over.
void stop_gracefully(Api& api, const StopTimes& times, const asio::any_io_executor& accepting,
                     std::vector<tcp::acceptor>& acceptors, LiveConnections& live) {
    const auto deadline = std::chrono::steady_clock::now() + times.drain;
    api.begin_stop();
    wait_unless_signalled(std::min(times.grace, times.drain));
    asio::post(accepting, [&acceptors] {
        for (tcp::acceptor& acceptor : acceptors) {
            beast::error_code ec;
            acceptor.close(ec);
        }
    });
    if (!live.wait_until_none(deadline))
        std::fprintf(stderr, "the drain time ended with connections still open\n");
}

// The addresses to bind, after the plain-HTTP guard; nullopt (and the reason told) otherwise.
std::optional<std::vector<tcp::endpoint>> bind_addresses(const ListenOptions& options) {
    std::vector<tcp::endpoint> endpoints;
    try {
        endpoints = listen_endpoints(options.host, options.port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
    if (options.plain_http && !all_loopback(endpoints)) {
        for (const tcp::endpoint& endpoint : endpoints)
            if (!all_loopback({endpoint}))
                std::fprintf(stderr,
                             "--plain-http is only allowed on a loopback address (%s resolves "
                             "to %s)\n",
                             options.host.c_str(), endpoint.address().to_string().c_str());
        return std::nullopt;
    }
    return endpoints;
}

bool open_acceptor(tcp::acceptor& acceptor, const tcp::endpoint& endpoint, bool v6_only,
                   std::string& error) {
    beast::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec && v6_only && endpoint.address().is_v6())
        acceptor.set_option(asio::ip::v6_only(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) error = ec.message();
    return !ec;
}

// One acceptor per address a name resolves to ("localhost" is often ::1 and 127.0.0.1), all
// on the port the first one got. An IPv6 one takes IPv6 alone when there are others.
bool open_acceptors(std::vector<tcp::acceptor>& acceptors, asio::io_context& io,
                    std::vector<tcp::endpoint> endpoints, const ListenOptions& options) {
    acceptors.reserve(endpoints.size());
    for (tcp::endpoint& endpoint : endpoints) {
        if (!acceptors.empty()) endpoint.port(acceptors.front().local_endpoint().port());
        std::string error;
        if (!open_acceptor(acceptors.emplace_back(io), endpoint, endpoints.size() > 1, error)) {
            std::fprintf(stderr, "cannot listen on %s (%s): %s\n", options.host.c_str(),
                         endpoint.address().to_string().c_str(), error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

void block_stop_signals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

int serve_http(const ListenOptions& options, Api& api, const Dispatcher& dispatcher, AccessLog& log,
               const std::function<void(int port)>& on_listening) {
    const std::optional<std::vector<tcp::endpoint>> endpoints = bind_addresses(options);
    if (!endpoints) return 1;
    std::optional<asio::ssl::context> tls;
    std::optional<TrustedProxies> proxies;
    try {
        proxies.emplace(options.trusted_proxies);
        if (!options.plain_http)
            tls.emplace(make_tls_context(
                {options.tls_cert, options.tls_key, options.allow_readable_tls_key}));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    raise_descriptor_limit();
    const std::size_t io_threads = options.io_threads > 0 ? options.io_threads : usable_cores();
    // Declared before the I/O context: connections still in it when it ends use them.
    ConnectionTable table(options.caps);
    LiveConnections live;
    RequestIds ids;
    IoContexts ios(io_threads);
    std::vector<tcp::acceptor> acceptors;
    if (!open_acceptors(acceptors, ios.first(), *endpoints, options)) return 1;
    asio::thread_pool workers(options.threads);
    ConnectionContext context{api,      dispatcher,     log,
                              ids,      workers,        table,
                              *proxies, options.limits, options.query_routes_only};
    // Half of the I/O threads at most (none when there is one), so the rest always serve.
    InlineSlots quick_reads(io_threads / 2);
    context.quick_reads = &quick_reads;
    // The acceptors live on the first context's one thread, so a stop closes them between two
    // of their accepts.
    const asio::any_io_executor accepting = ios.first().get_executor();
    for (tcp::acceptor& acceptor : acceptors)
        asio::co_spawn(accepting,
                       accept_connections(acceptor, ios, context, tls ? &*tls : nullptr, live,
                                          LiveConnections::Ticket(live)),
                       asio::detached);
    std::thread stopper([&] {
        wait_for_stop_signal();
        stop_gracefully(api, options.stop, accepting, acceptors, live);
        ios.stop_all();
    });
    on_listening(acceptors.front().local_endpoint().port());
    ios.run_all();
    stopper.join();
    workers.join();
    return 0;
}

}  // namespace quillory
