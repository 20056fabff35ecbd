#include "server/http/http_connection.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdio>
#include <limits>
#include <optional>
#include <type_traits>

#include "server/http/api_exchange.hpp"
#include "server/http/byte_range.hpp"
#include "server/http/limit_key.hpp"
#include "server/http/on_workers.hpp"
#include "server/http/request_framing.hpp"

namespace quillory {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kLingerBytes = 256 * 1024;
constexpr std::size_t kStreamPiece = 1u << 20;
constexpr std::chrono::seconds kLinger{1};

using Clock = std::chrono::steady_clock;

// What one answer is about, for its headers and its access-log line.
struct Exchange {
    std::string method = "-";
    std::string route = "-";
    std::string remote_addr;
    std::string range;  // the Range header of a GET, when it may apply
    bool head_only = false;
    unsigned version = 11;
    Clock::time_point started = Clock::now();
};

template <class Stream>
class Connection {
  public:
    Connection(Stream& stream, ConnectionContext& context)
        : stream_(stream),
          context_(context),
          buffer_(context.limits.header_bytes + 2 * kReadChunk) {}

    asio::awaitable<void> run() {
        beast::error_code ec;
        const auto peer = tcp().socket().remote_endpoint(ec);
        if (ec) co_return;
        peer_ = peer.address();
        // The table may close this connection from any thread: the close runs on this
        // connection's own I/O thread, and only while the stream is there.
        const auto alive = std::make_shared<beast::tcp_stream*>(&tcp());
        entry_ =
            context_.table.admit(limit_key(address_text(peer_)),
                                 [weak = std::weak_ptr(alive), executor = tcp().get_executor()] {
                                     asio::post(executor, [weak] {
                                         if (const auto stream = weak.lock()) (*stream)->close();
                                     });
                                 });
        if (!entry_) co_return;
        if constexpr (kTls) {
            tcp().expires_after(context_.limits.handshake);
            const auto [error] =
                co_await stream_.async_handshake(asio::ssl::stream_base::server, kTuple);
            if (error) co_return;
        }
        // (No co_await inside && or ?:, here or below: GCC 12 gets those wrong.)
        for (;;) {
            if (!co_await next_request_arrives()) break;
            if (!co_await answer_one()) break;
        }
    }

  private:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream_); }

    // Waits, idle, for the first byte of the next request (unless it is here already).
    asio::awaitable<bool> next_request_arrives() {
        if (buffer_.size() > 0) co_return true;
        context_.table.set_idle(*entry_, true);
        tcp().expires_after(context_.limits.idle);
        const auto [ec, n] = co_await stream_.async_read_some(buffer_.prepare(kReadChunk), kTuple);
        if (!context_.table.set_idle(*entry_, false)) co_return false;  // closed for a newcomer
        if (ec) co_return false;
        buffer_.commit(n);
        co_return true;
    }

    // Reads, answers and logs one request; false when the connection is to close.
    asio::awaitable<bool> answer_one() {
        Exchange exchange;
        exchange.remote_addr = address_text(peer_);
        http::request_parser<http::string_body> parser;
        // The parser takes heads up to what the buffer holds and the cap is applied after, so
        // that a head a little over it is still read whole: its Origin then gets the CORS
        // headers, and a page sees the 431 rather than a network error.
        parser.header_limit(static_cast<std::uint32_t>(buffer_.max_size()));
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        tcp().expires_after(context_.limits.head);
        const auto [head_error, head_bytes] =
            co_await http::async_read_header(stream_, buffer_, parser, kTuple);
        if (head_error) {
            if (!closed_by_peer_or_clock(head_error))
                co_await refuse(parse_refusal(head_error), exchange, std::nullopt);
            co_return false;
        }
        const auto& head = parser.get();
        exchange.method = std::string(head.method_string());
        exchange.version = head.version();
        std::optional<ApiRequest> request = api_request(head);
        if (request) exchange.route = request->path;
        if (head_bytes > context_.limits.header_bytes) {
            co_await refuse(431, exchange, request);
            co_return false;
        }
        if (const int status = framing_refusal(head, head.version()); status || !request) {
            co_await refuse(status ? status : 400, exchange, request);
            co_return false;
        }
        const auto hops = request->headers.find("x-forwarded-for");
        request->remote_addr = exchange.remote_addr = context_.proxies.client_address(
            peer_, hops == request->headers.end() ? std::string_view() : hops->second);
        const std::optional<std::string> route = route_of(*request, context_.query_routes_only);
        if (route) request->route = exchange.route = *route;
        const std::size_t cap = context_.api.body_cap(route ? *route : "", request->method);
        if (parser.content_length() && *parser.content_length() > cap) {
            co_await refuse(413, exchange, request);
            co_return false;
        }
        if (!parser.is_done()) {
            parser.body_limit(cap);
            if (beast::iequals(head[http::field::expect], "100-continue")) {
                http::response<http::empty_body> go_on{http::status::continue_, head.version()};
                if (!co_await write(go_on)) co_return false;
            }
            tcp().expires_after(context_.limits.body);
            const auto [body_error, body_bytes] =
                co_await http::async_read(stream_, buffer_, parser, kTuple);
            if (body_error) {
                if (body_error == http::error::body_limit)
                    co_await refuse(413, exchange, request);
                else if (!closed_by_peer_or_clock(body_error))
                    co_await refuse(400, exchange, request);
                co_return false;
            }
        }
        request->body = std::move(parser.get().body());
        // A stopping process tells each client to take its next request elsewhere.
        const bool keep_alive = parser.get().keep_alive() && !context_.api.stopping();
        exchange.head_only = request->method == "HEAD";
        if (request->method == "GET") exchange.range = std::string(head[http::field::range]);
        // The web root reads files and most routes wait for the store: those go to the workers.
        const bool api_route = route.has_value();
        const bool on_workers = api_route ? context_.api.waits(*route, request->method)
                                          : context_.dispatcher.serves_files();
        ApiResponse answer;
        if (!on_workers)
            answer = context_.dispatcher.answer(*request, api_route);
        else if (!answer_quick_read_here(*request, api_route, answer))
            answer = co_await handle(*request, api_route);
        if (!exchange.range.empty() && !range_applies(head, answer)) exchange.range.clear();
        co_return co_await send(answer, exchange, keep_alive);
    }

    static bool closed_by_peer_or_clock(const beast::error_code& ec) {
        return ec == beast::error::timeout || ec == http::error::end_of_stream ||
               ec == http::error::partial_message || ec == asio::error::eof ||
               ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
               ec == asio::error::bad_descriptor ||
               ec.category() == asio::error::get_ssl_category();
    }

    // A Range only on a download, and with If-Range only when it names the archive's ETag.
    static bool range_applies(const http::request_header<>& head, const ApiResponse& answer) {
        if ((!answer.shared_body && !answer.streamed_body) || answer.status != 200) return false;
        const auto if_range = head[http::field::if_range];
        if (if_range.empty()) return true;
        for (const auto& [name, value] : answer.headers)
            if (beast::iequals(name, "ETag")) return value == if_range;
        return false;
    }

    // (A coroutine function, not a lambda: GCC 12 loses a coroutine lambda's captures.)
    static asio::awaitable<std::string> read_piece(std::shared_ptr<const StreamedArchive> archive,
                                                   std::size_t offset, std::size_t length) {
        co_return archive->read(offset, length);
    }

    // A quick read is answered on this thread while a slot is free: cheaper than the hop to a
    // worker and back, and the slots keep enough I/O threads free if the read turns slow.
    bool answer_quick_read_here(const ApiRequest& request, bool api_route, ApiResponse& answer) {
        if (!api_route || !context_.quick_reads ||
            !context_.api.quick_read(request.route, request.method))
            return false;
        const InlineSlots::Slot slot(*context_.quick_reads);
        if (slot) answer = context_.dispatcher.answer(request, api_route);
        return static_cast<bool>(slot);
    }

    // On the workers: a handler may wait for the database or the password hasher.
    asio::awaitable<ApiResponse> handle(const ApiRequest& request, bool api_route) {
        const Dispatcher& dispatcher = context_.dispatcher;
        co_return co_await on_workers(context_.workers, [&dispatcher, &request, api_route] {
            return dispatcher.answer(request, api_route);
        });
    }

    // The engine's own answer to a request no route saw; `request`: its head, when it was read.
    asio::awaitable<void> refuse(int status, const Exchange& exchange,
                                 const std::optional<ApiRequest>& request) {
        ApiResponse answer = refusal(status);
        if (request) context_.dispatcher.allow_reading(*request, answer);
        co_await send(answer, exchange, false);
    }

    // Writes and logs an answer; false when the connection is to close.
    asio::awaitable<bool> send(const ApiResponse& answer, const Exchange& exchange,
                               bool keep_alive) {
        const std::chrono::duration<double, std::milli> spent = Clock::now() - exchange.started;
        AnswerHeaders extra{context_.ids.next(), spent.count(), kTls};
        http::response_header<> head = answer_head(answer, extra);
        head.version(exchange.version);
        ByteRange range;
        if (answer.shared_body)
            range = download_head(head, answer.shared_body->size(), exchange);
        else if (answer.streamed_body)
            range = download_head(head, answer.streamed_body->size(), exchange);
        const int status = static_cast<int>(head.result_int());
        bool written = false;
        if (answer.shared_body)
            written = co_await send_archive(std::move(head), *answer.shared_body, range, exchange,
                                            keep_alive);
        else if (answer.streamed_body)
            written = co_await send_streamed(std::move(head), answer.streamed_body, range, exchange,
                                             keep_alive);
        else
            written = co_await send_text(std::move(head), answer.body, exchange, keep_alive);
        context_.log.write({extra.request_id, exchange.remote_addr, exchange.method, exchange.route,
                            status, spent.count()});
        if (written && keep_alive) co_return true;
        if (written) co_await close_gently();
        co_return false;
    }

    asio::awaitable<bool> send_text(http::response_header<>&& head, const std::string& body,
                                    const Exchange& exchange, bool keep_alive) {
        http::response<http::string_body> message(std::move(head));
        message.keep_alive(keep_alive);
        // A 204 has no length, and a 304's would be taken for the length of the file it stands for.
        const unsigned status = message.result_int();
        if (status >= 200 && status != 204 && status != 304) message.content_length(body.size());
        if (!exchange.head_only) message.body() = body;
        co_return co_await write(message);
    }

    // The status and headers of a download, and the part of it to send.
    static ByteRange download_head(http::response_header<>& head, std::size_t size,
                                   const Exchange& exchange) {
        const ByteRange range = exchange.range.empty() ? ByteRange{ByteRange::Kind::whole, 0, size}
                                                       : choose_range(exchange.range, size);
        head.set(http::field::accept_ranges, "bytes");
        const std::string total = std::to_string(size);
        if (range.kind == ByteRange::Kind::unsatisfiable) {
            head.result(http::status::range_not_satisfiable);
            head.set(http::field::content_range, "bytes */" + total);
        } else if (range.kind == ByteRange::Kind::partial) {
            head.result(http::status::partial_content);
            head.set(http::field::content_range,
                     "bytes " + std::to_string(range.first) + "-" +
                         std::to_string(range.first + range.length - 1) + "/" + total);
        }
        return range;
    }

    asio::awaitable<bool> send_archive(http::response_header<>&& head, const std::string& bytes,
                                       ByteRange range, const Exchange& exchange, bool keep_alive) {
        http::response<http::span_body<const char>> message(std::move(head));
        message.keep_alive(keep_alive);
        message.content_length(range.length);
        if (!exchange.head_only) message.body() = {bytes.data() + range.first, range.length};
        co_return co_await write(message);
    }

    // A piece at a time, each read on the workers: the store is read as the client takes it.
    asio::awaitable<bool> send_streamed(http::response_header<>&& head,
                                        std::shared_ptr<const StreamedArchive> archive,
                                        ByteRange range, const Exchange& exchange,
                                        bool keep_alive) {
        http::response<http::empty_body> message(std::move(head));
        message.keep_alive(keep_alive);
        message.content_length(range.length);
        if (!co_await write(message)) co_return false;
        if (exchange.head_only) co_return true;
        for (std::size_t sent = 0; sent < range.length;) {
            const std::size_t length = std::min(kStreamPiece, range.length - sent);
            const std::size_t offset = range.first + sent;
            std::string piece;
            try {
                piece = co_await asio::co_spawn(
                    context_.workers, read_piece(archive, offset, length), asio::use_awaitable);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "download cut short: %s\n", e.what());
                co_return false;
            }
            tcp().expires_after(context_.limits.write);
            const auto [ec, n] = co_await asio::async_write(stream_, asio::buffer(piece), kTuple);
            if (ec) co_return false;
            sent += n;
        }
        co_return true;
    }

    // Each write has its own deadline, so a slow reader of a large answer is not cut off
    // while it keeps reading, and one that stops is.
    template <class Message>
    asio::awaitable<bool> write(Message& message) {
        http::serializer<Message::is_request::value, typename Message::body_type> serializer(
            message);
        while (!serializer.is_done()) {
            tcp().expires_after(context_.limits.write);
            const auto [ec, n] = co_await http::async_write_some(stream_, serializer, kTuple);
            if (ec) co_return false;
        }
        co_return true;
    }

    // Ends the connection so that the answer just sent is read before the close: unread
    // bytes from the client would turn a plain close into a reset that can discard it.
    asio::awaitable<void> close_gently() {
        tcp().expires_after(kLinger);
        if constexpr (kTls) {
            co_await stream_.async_shutdown(kTuple);
        } else {
            beast::error_code ec;
            tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
            char scratch[4096];
            for (std::size_t drained = 0; !ec && drained < kLingerBytes;) {
                const auto [read_error, n] =
                    co_await tcp().async_read_some(asio::buffer(scratch), kTuple);
                ec = read_error;
                drained += n;
            }
        }
        tcp().close();
    }

    Stream& stream_;
    ConnectionContext& context_;
    asio::ip::address peer_;
    std::shared_ptr<ConnectionTable::Entry> entry_;
    beast::flat_buffer buffer_;
};

}  // namespace

template <class Stream>
asio::awaitable<void> serve_connection(Stream stream, ConnectionContext& context) {
    try {
        Connection<Stream> connection(stream, context);
        co_await connection.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "connection ended by an error: %s\n", e.what());
    }
}

template asio::awaitable<void> serve_connection(beast::tcp_stream, ConnectionContext&);
template asio::awaitable<void> serve_connection(beast::ssl_stream<beast::tcp_stream>,
                                                ConnectionContext&);

}  // namespace quillory
