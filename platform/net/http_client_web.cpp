// The browser's form of the HTTP client: the request goes through fetch(), which the page
// runs while the frames go on; poll() hands over the answer once it is complete. The caps,
// the time-out and the failure classes are the native client's. The browser keeps some
// headers to itself (User-Agent among them), so those are left out rather than refused, and
// it hides why a connection failed: every failure before an answer reads as "cannot
// connect". Result codes are libcurl's numbers for the same failures, so that texts that show
// a code read the same on both.

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "platform/net/http_client.hpp"
#include "platform/net/http_url_rules.hpp"

namespace mb {
namespace {

// libcurl's codes for the failures a fetch can have.
constexpr int kUnsupportedProtocol = 1;
constexpr int kUrlMalformat = 3;
constexpr int kCouldntConnect = 7;
constexpr int kWriteError = 23;
constexpr int kTimedOut = 28;
constexpr int kRecvError = 56;
constexpr int kFileSizeExceeded = 63;

HttpResult result_of(int code) {
    switch (code) {
        case 0:
            return HttpResult::ok;
        case kCouldntConnect:
            return HttpResult::cant_connect;
        case kRecvError:
            return HttpResult::connection_error;
        case kTimedOut:
            return HttpResult::timeout;
        case kFileSizeExceeded:
            return HttpResult::too_large;
        default:
            return HttpResult::failed;
    }
}

const char* error_text(int code) {
    switch (code) {
        case kCouldntConnect:
            return "Could not reach the server";
        case kRecvError:
            return "The connection broke while receiving";
        case kTimedOut:
            return "Timeout was reached";
        case kFileSizeExceeded:
            return "Maximum file size exceeded";
        case kWriteError:
            return "Failed writing received data to disk";
        default:
            return "Request failed";
    }
}

// Headers that a page may not set: fetch() would drop them or fail.
bool browser_owned_header(const std::string& line) {
    static const char* const owned[] = {"user-agent:", "host:", "content-length:", "connection:"};
    for (const char* name : owned) {
        const std::string_view prefix(name);
        if (line.size() >= prefix.size()) {
            bool same = true;
            for (std::size_t i = 0; i < prefix.size() && same; ++i)
                same = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) ==
                       prefix[i];
            if (same) return true;
        }
    }
    return false;
}

// "scheme:host" of the URL as the page resolves it (a path alone is the page's own origin),
// into out; false when it does not parse.
EM_JS(int, mb_url_parts, (const char* url, char* out, int out_size), {
    try {
        const parsed = new URL(UTF8ToString(url), document.baseURI);
        let host = parsed.hostname.toLowerCase();
        if (host.startsWith('[')) host = host.slice(1, -1);
        stringToUTF8(parsed.protocol.slice(0, -1) + ':' + host, out, out_size);
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, mb_fetch_start,
      (int id, const char* url, const char* method, const char* headers, const char* body,
       int body_size, int timeout_ms, double max_body),
      {
          Module.marbletonFetch.start(
              id, UTF8ToString(url), UTF8ToString(method), UTF8ToString(headers),
              body_size > 0 ? HEAPU8.slice(body, body + body_size) : null, timeout_ms, max_body);
      });

EM_JS(void, mb_fetch_cancel, (int id), { Module.marbletonFetch.cancel(id); });

struct ParsedUrl {
    std::string scheme;
    std::string host;
};
std::optional<ParsedUrl> parse_url(const std::string& url) {
    char parts[512];
    if (!mb_url_parts(url.c_str(), parts, sizeof parts)) return std::nullopt;
    const std::string text(parts);
    const std::size_t colon = text.find(':');
    return ParsedUrl{text.substr(0, colon), text.substr(colon + 1)};
}

// Where the page's answer to one fetch lands until poll() takes it.
struct FetchOutcome {
    std::optional<HttpResponse> response;
};

std::map<int, std::shared_ptr<FetchOutcome>>& fetches_in_flight() {
    static std::map<int, std::shared_ptr<FetchOutcome>> fetches;
    return fetches;
}

int next_fetch_id() {
    static int id = 0;
    return ++id;
}

}  // namespace

// The page hands over a finished fetch: the body is the client's to free.
extern "C" EMSCRIPTEN_KEEPALIVE void mb_fetch_finished(int id, int code, int status,
                                                       std::uint8_t* body, int size) {
    auto found = fetches_in_flight().find(id);
    if (found != fetches_in_flight().end()) {
        HttpResponse response;
        response.code = code;
        response.result = result_of(code);
        if (code == 0) {
            response.status = status;
            response.body.assign(body, body + size);
        } else {
            response.error = error_text(code);
        }
        found->second->response = std::move(response);
        fetches_in_flight().erase(found);
    }
    std::free(body);
}

// The page's fetch hands the body over whole, so a body file is written when the fetch ends.
bool write_body_file(HttpResponse& response, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(response.body.data()),
              static_cast<std::streamsize>(response.body.size()));
    if (!out.flush()) return false;
    const std::size_t kept = std::min(response.body.size(), kBodyStartBytes);
    response.body_start.assign(reinterpret_cast<const char*>(response.body.data()), kept);
    response.body = {};
    return true;
}

struct HttpClient::Impl {
    int id = 0;  // of the fetch in flight; 0 when idle
    std::filesystem::path body_file;
    Done done;
    std::shared_ptr<FetchOutcome> outcome;
    int start_error = 0;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    cancel();
}

bool HttpClient::busy() const {
    return impl_->id != 0;
}

int HttpClient::start_error() const {
    return impl_->start_error;
}

bool HttpClient::request(const HttpRequest& request, Done done) {
    Impl& s = *impl_;
    s.start_error = 2;  // libcurl's "failed to initialise"
    if (busy()) return false;
    const std::optional<ParsedUrl> url = parse_url(request.url);
    if (url && url->scheme != "http" && url->scheme != "https") {
        s.start_error = kUnsupportedProtocol;
        return false;
    }
    if (!url || url->host.empty()) {
        s.start_error = kUrlMalformat;
        return false;
    }
    std::string headers;
    for (const std::string& line : request.headers) {
        if (browser_owned_header(line)) continue;
        headers += line;
        headers += '\n';
    }
    if (!request.body_file.empty() && !std::ofstream(request.body_file, std::ios::binary)) {
        s.start_error = kWriteError;
        return false;
    }
    s.body_file = request.body_file;
    s.start_error = 0;
    s.id = next_fetch_id();
    s.done = std::move(done);
    s.outcome = std::make_shared<FetchOutcome>();
    fetches_in_flight()[s.id] = s.outcome;
    const bool sends_body = request.method != "GET" && request.method != "HEAD";
    mb_fetch_start(s.id, request.url.c_str(), request.method.c_str(), headers.c_str(),
                   request.body.data(), sends_body ? static_cast<int>(request.body.size()) : 0,
                   static_cast<int>(request.timeout_seconds * 1000),
                   static_cast<double>(request.max_body_bytes));
    return true;
}

void HttpClient::poll() {
    Impl& s = *impl_;
    if (!s.id || !s.outcome->response) return;
    // Idle before the callback, so that the callback may start the next request.
    s.id = 0;
    Done done = std::move(s.done);
    HttpResponse response = std::move(*s.outcome->response);
    s.outcome.reset();
    if (!s.body_file.empty() && response.result == HttpResult::ok &&
        !write_body_file(response, s.body_file)) {
        response = HttpResponse{};
        response.code = kWriteError;
        response.error = error_text(kWriteError);
    }
    if (done) done(std::move(response));
}

void HttpClient::cancel() {
    Impl& s = *impl_;
    if (s.id) {
        mb_fetch_cancel(s.id);
        fetches_in_flight().erase(s.id);
    }
    s.id = 0;
    s.done = nullptr;
    s.outcome.reset();
}

bool HttpClient::load_transport() {
    return true;  // the page's fetch is always there
}

bool HttpClient::transport_loaded() {
    return true;
}

bool HttpClient::add_trusted_authorities(const std::string& /*pem_file*/) {
    return false;  // the browser alone decides whom it trusts
}

std::string HttpClient::url_host(const std::string& url) {
    const std::optional<ParsedUrl> parsed = parse_url(url);
    return parsed ? parsed->host : std::string();
}

bool HttpClient::is_confidential_url(const std::string& url) {
    const std::optional<ParsedUrl> parsed = parse_url(url);
    return parsed && is_confidential(parsed->scheme, parsed->host);
}

}  // namespace mb
