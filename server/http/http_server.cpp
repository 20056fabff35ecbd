#include "server/http/http_server.hpp"

#include <signal.h>
#include <sys/resource.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cstdio>
#include <optional>
#include <thread>

#include "server/http/listen_address.hpp"
#include "server/http/live_connections.hpp"
#include "server/http/tls_context.hpp"

namespace quillory {

namespace {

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

asio::awaitable<void> accept_connections(tcp::acceptor& acceptor, asio::io_context& io,
                                         ConnectionContext& context, asio::ssl::context* tls,
                                         LiveConnections& live, LiveConnections::Ticket) {
    asio::steady_timer pause(io);
    for (;;) {
        // Each connection on a strand of its own: any I/O thread may run it, one at a time.
        const asio::any_io_executor strand = asio::make_strand(io);
        auto [ec, socket] =
            co_await acceptor.async_accept(strand, asio::as_tuple(asio::use_awaitable));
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
                strand,
                serve_counted(beast::ssl_stream<beast::tcp_stream>(std::move(stream), *tls),
                              context, LiveConnections::Ticket(live)),
                asio::detached);
        else
            asio::co_spawn(strand,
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
                     tcp::acceptor& acceptor, LiveConnections& live) {
    const auto deadline = std::chrono::steady_clock::now() + times.drain;
    api.begin_stop();
    wait_unless_signalled(std::min(times.grace, times.drain));
    asio::post(accepting, [&acceptor] {
        beast::error_code ec;
        acceptor.close(ec);
    });
    if (!live.wait_until_none(deadline))
        std::fprintf(stderr, "the drain time ended with connections still open\n");
}

// The address to bind, after the plain-HTTP guard; nullopt (and the reason told) otherwise.
std::optional<tcp::endpoint> bind_address(const ListenOptions& options) {
    std::vector<tcp::endpoint> endpoints;
    try {
        endpoints = listen_endpoints(options.host, options.port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
    if (options.plain_http && !all_loopback(endpoints)) {
        std::fprintf(stderr,
                     "--plain-http is only allowed on a loopback address (%s resolves to %s)\n",
                     options.host.c_str(), endpoints.front().address().to_string().c_str());
        return std::nullopt;
    }
    return endpoints.front();
}

bool open_acceptor(tcp::acceptor& acceptor, const tcp::endpoint& endpoint, std::string& error) {
    beast::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) error = ec.message();
    return !ec;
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
    const std::optional<tcp::endpoint> endpoint = bind_address(options);
    if (!endpoint) return 1;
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
    const std::size_t io_threads =
        options.io_threads > 0 ? options.io_threads
                               : std::max<std::size_t>(1, std::thread::hardware_concurrency());
    // Declared before the I/O context: connections still in it when it ends use them.
    ConnectionTable table(options.caps);
    LiveConnections live;
    RequestIds ids;
    asio::io_context io(static_cast<int>(io_threads));
    tcp::acceptor acceptor(io);
    std::string error;
    if (!open_acceptor(acceptor, *endpoint, error)) {
        std::fprintf(stderr, "cannot listen on %s:%d: %s\n", options.host.c_str(), options.port,
                     error.c_str());
        return 1;
    }
    asio::thread_pool workers(options.threads);
    ConnectionContext context{api,      dispatcher,     log,
                              ids,      workers,        table,
                              *proxies, options.limits, options.query_routes_only};
    // Half of the I/O threads at most (none when there is one), so the rest always serve.
    InlineSlots quick_reads(io_threads / 2);
    context.quick_reads = &quick_reads;
    // On a strand, so that a stop may close the acceptor between two of its accepts.
    const asio::any_io_executor accepting = asio::make_strand(io);
    asio::co_spawn(accepting,
                   accept_connections(acceptor, io, context, tls ? &*tls : nullptr, live,
                                      LiveConnections::Ticket(live)),
                   asio::detached);
    std::thread stopper([&] {
        wait_for_stop_signal();
        stop_gracefully(api, options.stop, accepting, acceptor, live);
        io.stop();
    });
    on_listening(acceptor.local_endpoint().port());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < io_threads; ++i) threads.emplace_back([&io] { io.run(); });
    for (std::thread& thread : threads) thread.join();
    stopper.join();
    workers.join();
    return 0;
}

}  // namespace quillory
