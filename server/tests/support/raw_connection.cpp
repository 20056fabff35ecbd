#include "server/tests/support/raw_connection.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/http.hpp>
#include <cerrno>
#include <fstream>

namespace quillory::test {

namespace {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

int milliseconds_until(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Gives 0 for a deadline already past, because poll takes a negative timeout as waiting
    // without end.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Whether `act` (bind or connect) succeeds on a new socket for 127.0.0.1:port.
template <typename Act>
bool socket_can(int port, Act act) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool done =
        fd >= 0 && act(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return done;
}

}  // namespace

bool port_listening(int port) {
    return socket_can(port, ::connect);
}

// The probe socket is closed again before this returns, so the port is not held for the caller.
// SO_REUSEADDR is not set, so a port with old connections in TIME_WAIT may count as taken.
bool port_free(int port) {
    return socket_can(port, ::bind);
}

std::string RawAnswer::header(const std::string& lower_case_name) const {
    const auto found = headers.find(lower_case_name);
    return found == headers.end() ? std::string() : found->second;
}

RawConnection::RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    if (fd_ < 0 ||
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Records a test failure without throwing. The object stays usable with fd_ at -1:
        // connected, send and receive_some then return false.
        ADD_FAILURE() << "cannot connect to 127.0.0.1:" << port << ": " << std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    // Turns off Nagle's algorithm, so a request sent in small pieces is not held back to be
    // merged.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would
        // otherwise end the test program. The kernel may take part of the bytes, hence the loop.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return fd_ >= 0;
}

bool RawConnection::receive_some(Clock::time_point deadline) {
    if (ended_ || fd_ < 0) return false;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, milliseconds_until(deadline)) <= 0) return false;
    char chunk[65536];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) {
        ended_ = true;
        return false;
    }
    pending_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

RawAnswer RawConnection::read_answer(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    http::response_parser<http::string_body> parser;
    // Without eager, put stops after the header and leaves the body unparsed.
    parser.eager(true);
    // 256 MiB, well above Beast's default limit for a body.
    parser.body_limit(256u << 20);
    for (;;) {
        boost::beast::error_code ec;
        const std::size_t used =
            pending_.empty() ? 0 : parser.put(boost::asio::buffer(pending_), ec);
        pending_.erase(0, used);
        // need_more just means the answer is incomplete so far; other errors give up with status
        // 0.
        if (ec && ec != http::error::need_more) return {};
        if (parser.is_done()) break;
        // Waits for the network if nothing is left or the parser could use none of what is there.
        // If it used some and left some, it is run again first.
        if ((pending_.empty() || used == 0) && !receive_some(deadline)) return {};
    }
    RawAnswer answer;
    answer.status = static_cast<int>(parser.get().result_int());
    answer.body = parser.get().body();
    for (const auto& field : parser.get().base()) {
        std::string name(field.name_string());
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A header that comes more than once keeps its last value.
        answer.headers[name] = std::string(field.value());
    }
    return answer;
}

bool RawConnection::answer_started() {
    // A deadline of now makes poll return at once, so this takes in what has already arrived.
    receive_some(Clock::now());
    return !pending_.empty();
}

bool RawConnection::closed_within(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
        // Answer bytes that arrive before the close are thrown away, so read_answer cannot return
        // them afterwards. The body runs once even with a timeout of 0.
        if (receive_some(deadline)) pending_.clear();
    } while (!ended_ && Clock::now() < deadline);
    return ended_;
}

std::size_t resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6));
    return 0;
}

double seconds_to_answer(int port, const std::string& path, std::chrono::milliseconds limit) {
    httplib::Client client("127.0.0.1", port);
    // Whole seconds rounded down plus one, so the client does not give up before the limit: 1500
    // ms becomes 2 seconds.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count() + 1;
    client.set_connection_timeout(seconds);
    client.set_read_timeout(seconds);
    const auto started = Clock::now();
    const httplib::Result result = client.Get(path);
    const std::chrono::duration<double> spent = Clock::now() - started;
    return result && result->status > 0 ? spent.count() : 1e9;
}

}  // namespace quillory::test
