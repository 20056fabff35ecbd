#pragma once
// One HTTP(S) request at a time through libcurl's multi interface, advanced by poll() once a
// frame on the main thread: no threads, no blocking. The completion callback runs from
// poll() with the transport result, the status code and the body bytes. Certificates are
// always verified.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

enum class HttpResult {
    ok,            // a complete answer arrived (whatever its status code)
    cant_resolve,  // the host name is unknown
    cant_connect,  // nobody answers at that address
    timeout,       // no complete answer within the time-out
    tls_error,     // the certificate or the secure connection failed
    failed,        // any other transport failure
};

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    long timeout_seconds = 30;
};

struct HttpResponse {
    HttpResult result = HttpResult::failed;
    long status = 0;
    std::vector<std::uint8_t> body;
    std::string error;  // the transport's own words, for diagnostics
};

class HttpClient {
  public:
    using Done = std::function<void(const HttpResponse&)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request; false (and nothing started) while another one is in flight.
    bool request(const HttpRequest& request, Done done);
    bool busy() const;
    // Advances the transfer without waiting; runs the callback once it has finished. The
    // client is idle again when the callback runs, so the callback may start the next request.
    void poll();
    // Drops the request in flight without calling its callback.
    void cancel();

    // RFC 3986 percent-encoding: everything but unreserved characters.
    static std::string percent_encode(std::string_view text);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mb
