#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <memory>

#include "server/http/access_log.hpp"
#include "server/http/api.hpp"
#include "server/http/connection_table.hpp"
#include "server/http/dispatch.hpp"
#include "server/http/inline_slots.hpp"
#include "server/http/request_ids.hpp"
#include "server/http/trusted_proxy.hpp"

namespace quillory {

struct ConnectionLimits {
    std::chrono::seconds head{10};       // the whole request head, from its first byte
    std::chrono::seconds body{10};       // the whole body
    std::chrono::seconds write{10};      // each write of an answer
    std::chrono::seconds idle{5};        // waiting for the next request
    std::chrono::seconds handshake{10};  // the TLS handshake
    std::size_t header_bytes = 16 * 1024;
};

// What every connection of one server shares.
struct ConnectionContext {
    Api& api;  // its body caps, read as the head arrives
    const Dispatcher& dispatcher;
    AccessLog& log;
    RequestIds& ids;
    boost::asio::thread_pool& workers;  // runs the handlers: they may wait for the database
    ConnectionTable& table;
    const TrustedProxies& proxies;
    ConnectionLimits limits;
    bool query_routes_only = false;
    InlineSlots* quick_reads = nullptr;  // I/O threads that may run a quick read themselves
};

// Serves one accepted connection until it closes; requests are answered one after another,
// so pipelined requests are answered in order. Stream: beast::tcp_stream or
// beast::ssl_stream<beast::tcp_stream>.
template <class Stream>
boost::asio::awaitable<void> serve_connection(Stream stream, ConnectionContext& context);

}  // namespace quillory
