#include "platform/net/http_client.hpp"

#include <curl/curl.h>

#include <cstdio>

namespace mb {
namespace {

constexpr long kReceiveBufferBytes = 512 * 1024;

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::vector<std::uint8_t>*>(user);
    body->insert(body->end(), reinterpret_cast<std::uint8_t*>(data),
                 reinterpret_cast<std::uint8_t*>(data) + size * count);
    return size * count;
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
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // must outlive the transfer
    HttpResponse response;
    Done done;

    void release_transfer() {
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (headers) {
            curl_slist_free_all(headers);
            headers = nullptr;
        }
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    impl_->release_transfer();
    curl_multi_cleanup(impl_->multi);
    curl_global_cleanup();
}

bool HttpClient::busy() const {
    return impl_->easy != nullptr;
}

bool HttpClient::request(const HttpRequest& request, Done done) {
    if (busy() || !impl_->multi) return false;
    Impl& s = *impl_;
    s.easy = curl_easy_init();
    if (!s.easy) return false;
    s.response = HttpResponse{};
    s.done = std::move(done);
    s.body = request.body;
    for (const std::string& line : request.headers)
        s.headers = curl_slist_append(s.headers, line.c_str());

    curl_easy_setopt(s.easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(s.easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method != "GET" && request.method != "HEAD") {
        curl_easy_setopt(s.easy, CURLOPT_POSTFIELDS, s.body.c_str());
        curl_easy_setopt(s.easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(s.body.size()));
    }
    if (request.method == "HEAD") curl_easy_setopt(s.easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(s.easy, CURLOPT_HTTPHEADER, s.headers);
    curl_easy_setopt(s.easy, CURLOPT_TIMEOUT, request.timeout_seconds);
    curl_easy_setopt(s.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(s.easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(s.easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(s.easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(s.easy, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(s.easy, CURLOPT_WRITEDATA, &s.response.body);
    if (curl_multi_add_handle(s.multi, s.easy) != CURLM_OK) {
        s.release_transfer();
        return false;
    }
    poll();  // starts the transfer now rather than a frame later
    return true;
}

void HttpClient::poll() {
    Impl& s = *impl_;
    if (!s.easy) return;
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != s.easy) continue;
        const CURLcode code = message->data.result;
        s.response.result = result_of(code);
        if (code == CURLE_OK) {
            curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &s.response.status);
        } else {
            s.response.error = curl_easy_strerror(code);
        }
        s.release_transfer();
        // Idle before the callback, so that the callback may start the next request.
        Done done = std::move(s.done);
        HttpResponse response = std::move(s.response);
        if (done) done(response);
        return;
    }
}

void HttpClient::cancel() {
    impl_->release_transfer();
    impl_->done = nullptr;
}

std::string HttpClient::percent_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace mb
