#pragma once
// One HTTP(S) request at a time through libcurl's multi interface, advanced by poll() once a
// frame on the main thread: no threads, no blocking. libcurl is loaded by the first call that
// needs it (load_transport() loads it ahead, off the frame loop); without it every request fails
// to start. The completion callback runs from
// poll() with the transport result, the status code and the body bytes. Certificates are
// always verified, against the system's authorities and, when given, one extra authority file
// trusted besides them (a local service's own). A body is received only up to a cap, so a
// broken or hostile server cannot fill the memory; a large one can go to a file as it arrives.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

struct LibcurlSymbols;

enum class HttpResult {
    ok,                // a complete answer arrived (whatever its status code)
    cant_resolve,      // the host name is unknown
    cant_connect,      // nobody answers at that address
    connection_error,  // the connection broke while sending or receiving
    no_response,       // the server closed the connection without answering
    timeout,           // no complete answer within the time-out
    tls_error,         // the certificate or the secure connection failed
    too_large,         // the body went over the request's cap
    failed,            // any other transport failure
};

inline constexpr std::size_t kDefaultMaxBodyBytes = 16u << 20;

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    long timeout_seconds = 30;
    std::size_t max_body_bytes = kDefaultMaxBodyBytes;
    // When set, the body is written to this file (created or emptied, never through a link) as
    // it arrives instead of being kept; the response's body stays empty. The caller owns the
    // file, whatever the outcome.
    std::filesystem::path body_file = {};
};

// With a body file, this many of the body's first bytes are kept for diagnostics.
inline constexpr std::size_t kBodyStartBytes = 4096;

struct HttpResponse {
    HttpResult result = HttpResult::failed;
    long status = 0;
    std::vector<std::uint8_t> body;
    std::string body_start;  // with a body file: the body's first kBodyStartBytes
    std::string error;       // the transport's own words, for diagnostics
    int code = 0;            // libcurl's result code (0 for ok)
};

class HttpClient {
  public:
    // Given the response to keep: a large body need not be copied.
    using Done = std::function<void(HttpResponse)>;

    HttpClient();
    // Takes libcurl's entry points from the given loader (a test's stand-in for a machine
    // without the library).
    using TransportLoader = const LibcurlSymbols* (*)();
    explicit HttpClient(TransportLoader loader);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request; false (and nothing started) while another one is in flight, for a URL
    // that is not http(s) or does not parse, for a body file that cannot be opened, or when
    // libcurl refuses; start_error() then says why as a libcurl result code.
    bool request(const HttpRequest& request, Done done);
    int start_error() const;
    bool busy() const;
    // Advances the transfer without waiting; runs the callback once it has finished. The
    // client is idle again when the callback runs, so the callback may start the next request.
    void poll();
    // Drops the request in flight without calling its callback.
    void cancel();

    // Loads the library behind every client now, from any thread (it takes a while: tens of
    // milliseconds); false when it cannot be loaded. Otherwise the first request loads it.
    static bool load_transport();
    // Whether it has been loaded (without waiting for a load under way).
    static bool transport_loaded();

    // Trusts the authorities of a PEM file besides the system's, for the requests that follow.
    // False (and nothing changed) when the file cannot be read or holds no certificate.
    bool add_trusted_authorities(const std::string& pem_file);

    // RFC 3986 percent-encoding: everything but unreserved characters.
    static std::string percent_encode(std::string_view text);
    // The host of a URL (lower case, IPv6 without brackets); empty when it does not parse.
    static std::string url_host(const std::string& url);
    // Whether secrets may travel to this URL: HTTPS, or plain HTTP to the loopback host.
    static bool is_confidential_url(const std::string& url);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mb
