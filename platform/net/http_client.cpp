#include "platform/net/http_client.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/net/http_url_rules.hpp"
#include "platform/net/libcurl_symbols.hpp"

namespace mb {
namespace {

constexpr long kReceiveBufferBytes = 512 * 1024;
// What one poll takes of a body: a fast server on a fast link could otherwise hand over hundreds
// of megabytes in one frame's call. The rest waits in the socket for the next poll.
constexpr std::size_t kBodyBytesPerPoll = 4u << 20;

// Where the body goes: the response's bytes, or a file (fd open) with its first bytes kept.
struct BodySink {
    std::vector<std::uint8_t>* body = nullptr;
    std::string* start = nullptr;
    int fd = -1;
    std::size_t received = 0;
    std::size_t cap = 0;
    bool over_cap = false;
    bool write_failed = false;
    std::size_t this_poll = 0;
    bool paused = false;
};

bool write_all(int fd, const char* data, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t written = ::write(fd, data, bytes);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        bytes -= static_cast<std::size_t>(written);
    }
    return true;
}

// Stops the transfer (by taking less than offered) once the body would pass its cap.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    if (sink->this_poll >= kBodyBytesPerPoll) {
        sink->paused = true;
        return CURL_WRITEFUNC_PAUSE;  // the same bytes come again once resumed
    }
    sink->this_poll += bytes;
    if (bytes > sink->cap - sink->received) {
        sink->over_cap = true;
        return 0;
    }
    sink->received += bytes;
    if (sink->fd < 0) {
        sink->body->insert(sink->body->end(), reinterpret_cast<std::uint8_t*>(data),
                           reinterpret_cast<std::uint8_t*>(data) + bytes);
        return bytes;
    }
    if (sink->start->size() < kBodyStartBytes)
        sink->start->append(data, std::min(bytes, kBodyStartBytes - sink->start->size()));
    if (!write_all(sink->fd, data, bytes)) {
        sink->write_failed = true;
        return 0;
    }
    return bytes;
}

std::optional<std::string> read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) return std::nullopt;
    return text.str();
}

// The system's authority bundle as this libcurl was built to find it.
std::string system_authorities(const LibcurlSymbols& curl) {
    CURL* easy = curl.easy_init();
    if (!easy) return {};
    char* path = nullptr;
    std::string bundle;
    if (curl.easy_getinfo(easy, CURLINFO_CAINFO, &path) == CURLE_OK && path) {
        bundle = read_text(path).value_or(std::string());
    }
    curl.easy_cleanup(easy);
    return bundle;
}

// The URL parsed by libcurl's own parser (the one the transfer uses), or none. The host is
// empty for URLs without one.
struct ParsedUrl {
    std::string scheme;
    std::string host;
};
std::optional<ParsedUrl> parse_url(const LibcurlSymbols* curl, const std::string& url) {
    if (!curl) return std::nullopt;
    CURLU* handle = curl->url();
    if (!handle) return std::nullopt;
    std::optional<ParsedUrl> parsed;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl->url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl->url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        parsed = ParsedUrl{scheme, {}};
        if (curl->url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) parsed->host = host;
        for (char& c : parsed->host)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (parsed->host.size() > 1 && parsed->host.front() == '[')
            parsed->host = parsed->host.substr(1, parsed->host.size() - 2);
    }
    curl->free(scheme);
    curl->free(host);
    curl->url_cleanup(handle);
    return parsed;
}

HttpResult result_of(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpResult::ok;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpResult::cant_resolve;
        case CURLE_COULDNT_CONNECT:
            return HttpResult::cant_connect;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            return HttpResult::connection_error;
        case CURLE_GOT_NOTHING:
            return HttpResult::no_response;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpResult::too_large;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpResult::timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return HttpResult::tls_error;
        default:
            return HttpResult::failed;
    }
}

}  // namespace

struct HttpClient::Impl {
    TransportLoader loader = nullptr;
    bool transport_loaded = false;
    const LibcurlSymbols* curl = nullptr;  // none: the library could not be loaded
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // must outlive the transfer
    HttpResponse response;
    BodySink sink;
    Done done;
    // The extra authorities asked for; with the system's bundle before them once the library is
    // in (empty: libcurl's own).
    std::string extra_authorities;
    std::string authorities;
    int start_error = 0;

    // The library and a multi handle, made on the first request.
    bool ready() {
        if (!transport_loaded) {
            transport_loaded = true;
            curl = loader();
            if (curl) multi = curl->multi_init();
        }
        return multi != nullptr;
    }

    void release_transfer() {
        if (sink.fd >= 0) {
            ::close(sink.fd);
            sink.fd = -1;
        }
        if (easy) {
            curl->multi_remove_handle(multi, easy);
            curl->easy_cleanup(easy);
            easy = nullptr;
        }
        if (headers) {
            curl->slist_free_all(headers);
            headers = nullptr;
        }
    }
};

HttpClient::HttpClient() : HttpClient(libcurl_symbols) {}

HttpClient::HttpClient(TransportLoader loader) : impl_(std::make_unique<Impl>()) {
    impl_->loader = loader;
}

HttpClient::~HttpClient() {
    impl_->release_transfer();
    if (impl_->multi) impl_->curl->multi_cleanup(impl_->multi);
}

bool HttpClient::load_transport() {
    return libcurl_symbols() != nullptr;
}

bool HttpClient::transport_loaded() {
    return libcurl_loaded();
}

bool HttpClient::busy() const {
    return impl_->easy != nullptr;
}

int HttpClient::start_error() const {
    return impl_->start_error;
}

bool HttpClient::request(const HttpRequest& request, Done done) {
    Impl& s = *impl_;
    s.start_error = CURLE_FAILED_INIT;
    if (busy() || !s.ready()) return false;
    const LibcurlSymbols& curl = *s.curl;
    const std::optional<ParsedUrl> url = parse_url(s.curl, request.url);
    if (url && url->scheme != "http" && url->scheme != "https") {
        s.start_error = CURLE_UNSUPPORTED_PROTOCOL;
        return false;
    }
    if (!url || url->host.empty()) {
        s.start_error = CURLE_URL_MALFORMAT;
        return false;
    }
    int fd = -1;
    if (!request.body_file.empty()) {
        fd = ::open(request.body_file.c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            s.start_error = CURLE_WRITE_ERROR;
            return false;
        }
    }
    s.easy = curl.easy_init();
    if (!s.easy) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    s.response = HttpResponse{};
    s.sink = BodySink{&s.response.body, &s.response.body_start, fd, 0, request.max_body_bytes};
    s.done = std::move(done);
    s.body = request.body;
    for (const std::string& line : request.headers)
        s.headers = curl.slist_append(s.headers, line.c_str());

    CURL* easy = s.easy;
    curl.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method != "GET" && request.method != "HEAD") {
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, s.body.c_str());
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(s.body.size()));
    }
    if (request.method == "HEAD") curl.easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, s.headers);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT, request.timeout_seconds);
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl would take a proxy from the environment (http_proxy, HTTPS_PROXY, ALL_PROXY):
    // requests, with their passwords and tokens, go only to the address they name.
    curl.easy_setopt(easy, CURLOPT_PROXY, "");
    curl.easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.extra_authorities.empty() && s.authorities.empty()) {
        // A bundle given to libcurl replaces its default file, so the system's bundle goes first.
        s.authorities = system_authorities(curl) + s.extra_authorities;
    }
    if (!s.authorities.empty()) {
        curl_blob blob{s.authorities.data(), s.authorities.size(), CURL_BLOB_COPY};
        curl.easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.max_body_bytes));
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, append_body);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &s.sink);
    if (curl.multi_add_handle(s.multi, easy) != CURLM_OK) {
        s.release_transfer();
        return false;
    }
    s.start_error = 0;
    // Starts the transfer now rather than a frame later. Even an answer that is already complete
    // waits for poll(): the callback never runs inside the call that started its request.
    int running = 0;
    curl.multi_perform(s.multi, &running);
    return true;
}

void HttpClient::poll() {
    Impl& s = *impl_;
    if (!s.easy) return;
    const LibcurlSymbols& curl = *s.curl;
    s.sink.this_poll = 0;
    if (std::exchange(s.sink.paused, false)) curl.easy_pause(s.easy, CURLPAUSE_CONT);
    int running = 0;
    curl.multi_perform(s.multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl.multi_info_read(s.multi, &queued)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != s.easy) continue;
        const CURLcode code = s.sink.over_cap       ? CURLE_FILESIZE_EXCEEDED
                              : s.sink.write_failed ? CURLE_WRITE_ERROR
                                                    : message->data.result;
        s.response.result = result_of(code);
        s.response.code = static_cast<int>(code);
        if (code == CURLE_OK) {
            curl.easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &s.response.status);
        } else {
            s.response.error = curl.easy_strerror(code);
        }
        s.release_transfer();
        // Idle before the callback, so that the callback may start the next request.
        Done done = std::move(s.done);
        HttpResponse response = std::move(s.response);
        if (done) done(std::move(response));
        return;
    }
}

void HttpClient::cancel() {
    impl_->release_transfer();
    impl_->done = nullptr;
}

bool HttpClient::add_trusted_authorities(const std::string& pem_file) {
    const std::optional<std::string> extra = read_text(pem_file.c_str());
    if (!extra || extra->find("-----BEGIN CERTIFICATE-----") == std::string::npos) return false;
    impl_->extra_authorities += "\n";
    impl_->extra_authorities += *extra;
    impl_->authorities.clear();  // made again, with this one, at the next request
    return true;
}

std::string HttpClient::url_host(const std::string& url) {
    const std::optional<ParsedUrl> parsed = parse_url(libcurl_symbols(), url);
    return parsed ? parsed->host : std::string();
}

bool HttpClient::is_confidential_url(const std::string& url) {
    const std::optional<ParsedUrl> parsed = parse_url(libcurl_symbols(), url);
    return parsed && is_confidential(parsed->scheme, parsed->host);
}

}  // namespace mb
