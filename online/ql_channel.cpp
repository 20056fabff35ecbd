// The one request slot to the Quillory service: set-up, sending, and the completion that
// classifies every answer in a fixed order before it reaches the feature that asked.

#include <limits>
#include <utility>

#include "online/ql_answer.hpp"
#include "online/ql_text.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Pack archives are the only large answers.
constexpr std::uint64_t kPackDownloadMaxBytes = 256u << 20;

bool carries_password(const std::string& pending) {
    return pending == "login" || pending == "register";
}

}  // namespace

void Main::_ql_setup() {
    // The vault's answers come from its own thread and are taken over here, once a frame. Added
    // before anything asks the vault: added later, from inside another poller, it would change
    // the list being walked.
    platform_.add_poller([this] {
        if (!ql_vault) return;
        ql_vault->poll();
        if (ql_vault->busy()) platform_.request_frame_within(0.0);
    });
    _load_ql_account();
    ql_device_id = _ql_get_or_create_device_id();
    ql_http = std::make_unique<mb::HttpClient>();
    if (!ql_extra_ca_file.empty()) ql_http->add_trusted_authorities(ql_extra_ca_file);
    platform_.add_poller([this] {
        if (!ql_http) return;
        ql_http->poll();
        // An answer on its way is only seen by polling for it.
        if (ql_http->busy()) platform_.request_frame_within(0.0);
    });
    // A long pack list goes on where the last frame left it, one slice a frame.
    platform_.add_poller([this] {
        if (ql_pack_list_work && ql_pack_list_work->frame != platform_.frame_count())
            _ql_apply_pack_list_slice();
    });
    _ql_load_transport_after_first_frame();
}

// Loading libcurl and the libraries behind it takes longer than a frame, and nothing on the
// first frame needs it: it loads on background work once that frame is up. Already loaded, the
// start's requests go at once.
void Main::_ql_load_transport_after_first_frame() {
    if (mb::HttpClient::transport_loaded()) {
        if (!ql_token_loading) _ql_start_account_requests();
        return;
    }
    ql_transport_loading = true;
    platform_.add_poller([this, queued = false]() mutable {
        if (queued) return;
        if (platform_.frame_count() == 0) {
            platform_.request_frame_within(0.0);
            return;
        }
        queued = true;
        platform_.background().run([this](mb::StopToken) -> mb::BackgroundWork::Result {
            mb::HttpClient::load_transport();
            return [this] {
                ql_transport_loading = false;
                // A token still on its way from the vault decides when it comes.
                if (!ql_token_loading) _ql_start_account_requests();
            };
        });
    });
}

void Main::_ql_start_account_requests() {
    if (ql_transport_loading) return;  // called again once it is in
    if (!ql_token.empty()) {
        platform_.call_deferred([this] {
            // A request started while the token loaded (a server check) holds the slot.
            if (!ql_pending_request.empty()) {
                ql_library_wanted = true;
                return;
            }
            _ql_sync_library();
        });
    } else {
        platform_.call_deferred([this] { _ql_check_health(); });
    }
}

std::vector<std::string> Main::_ql_headers(bool json_body) const {
    std::vector<std::string> headers{"Accept: application/json",
                                     std::string("User-Agent: QuilloryOstrel/") + QL_APP_SLUG};
    if (json_body) headers.emplace_back("Content-Type: application/json");
    if (ql_token_form_ok(ql_token)) headers.push_back("Authorization: Bearer " + ql_token);
    return headers;
}

std::string Main::_ql_build_url(const std::string& route) const {
    const std::string path = route.starts_with('/') ? route : "/" + route;
    if (!ql_use_query_routes) return ql_api_base + path;
    const std::size_t mark = path.find('?');
    std::string url =
        ql_api_base + "/index.php?route=" + mb::HttpClient::percent_encode(path.substr(0, mark));
    if (mark != std::string::npos && mark + 1 < path.size()) url += "&" + path.substr(mark + 1);
    return url;
}

void Main::_ql_request(const std::string& route, const std::string& method, const mb::Json& payload,
                       const std::string& pending, const std::string& pack_slug) {
    if (!ql_http) {
        _show_message("Quillory client is not ready.", 1.6f);
        return;
    }
    if (!ql_pending_request.empty()) {
        _show_message("Server request already running: " + ql_pending_request, 1.4f);
        return;
    }
    const std::string url = _ql_build_url(route);
    // Passwords and the token travel only encrypted, or not off this machine.
    if ((carries_password(pending) || !ql_token.empty()) &&
        !mb::HttpClient::is_confidential_url(url)) {
        ql_last_status = "Not sent: the Quillory server must use HTTPS.";
        _show_message(ql_last_status, 2.0f);
        return;
    }
    const bool json_body = method == "POST" || method == "PUT";
    mb::HttpRequest request;
    request.url = url;
    request.method = method;
    request.headers = _ql_headers(json_body);
    if (json_body) request.body = mb::to_compact_text(payload);
    request.timeout_seconds = 30;
    if (pending == "download_pack") {
        request.max_body_bytes =
            static_cast<std::size_t>(std::min(kPackDownloadMaxBytes, _ql_pack_storage_bytes()));
        request.body_file = _ql_prepare_download_file(pack_slug);
        if (request.body_file.empty()) {
            ql_failed_pack_slugs.insert(pack_slug);
            _show_message("Could not save pack zip.", 2.0f);
            return;
        }
    }

    ql_pending_request = pending;
    ql_pending_pack_slug = pack_slug;
    ql_last_route = route;
    ql_last_method = method;
    ql_last_payload = payload;
    ql_last_url = url;
    ql_last_status = "Connecting: " + pending;
    if (!ql_http->request(
            request, [this](mb::HttpResponse answer) { _ql_read_answer(std::move(answer)); })) {
        ql_pending_request.clear();
        ql_pending_pack_slug.clear();
        ql_last_status = ql_format("Request failed to start: %d", ql_http->start_error());
        _show_message(ql_last_status, 2.0f);
    }
}

// The slot stays taken while the body is read: the answer's handler, and the request it may
// start, still come in the order the channel gives.
void Main::_ql_read_answer(mb::HttpResponse response) {
    const QlBody body = ql_pending_request == "download_pack" ? QlBody::bytes : QlBody::json;
    platform_.background().run([this, response = std::move(response),
                                body](mb::StopToken) mutable -> mb::BackgroundWork::Result {
        auto read = std::make_shared<QlReadAnswer>(ql_read_answer(std::move(response), body));
        return [this, read] { _on_ql_request_completed(*read); };
    });
}

void Main::_on_ql_request_completed(QlReadAnswer& read) {
    const mb::HttpResponse& response = read.response;
    std::string pending = std::exchange(ql_pending_request, {});
    std::string slug = std::exchange(ql_pending_pack_slug, {});
    const int status =
        static_cast<int>(std::min<long>(response.status, std::numeric_limits<int>::max()));
    ql_last_http_code = status;
    ql_last_response_excerpt = read.excerpt;
    // A sign-in's password is kept only while the request may still be sent again.
    const auto forget_password = [&] {
        if (carries_password(pending) && ql_last_payload.is_object())
            ql_last_payload.erase("password");
    };
    const auto resend = [&](const std::string& reason) {
        ql_pending_request = pending;
        ql_pending_pack_slug = slug;
        if (_ql_retry_last_request_with_query_route(reason)) {
            if (ql_pending_request.empty()) forget_password();  // the re-send did not start
            return true;
        }
        ql_pending_request.clear();
        ql_pending_pack_slug.clear();
        return false;
    };

    if (response.result != mb::HttpResult::ok) {
        forget_password();
        const std::string failure = _ql_result_to_text(response);
        ql_last_status = failure + ". URL: " + ql_last_url;
        _show_message(failure, 2.0f);
        if (pending == "download_pack") _ql_drop_failed_download(slug, response);
        _ql_start_next_pack_download();
        return;
    }
    // The excerpt begins as the trimmed body does, which is all the test looks at.
    if (_ql_should_retry_with_query_route(status, read.excerpt, pending) &&
        resend(ql_format("API route returned HTTP %d", status))) {
        return;
    }
    if (pending == "download_pack") {
        // The body went to a file; its first bytes stand for it.
        ql_last_response_excerpt = _ql_excerpt(response.body_start);
        if (status >= 200 && status <= 299) {
            _ql_install_pack_file(slug, _ql_download_file(slug));  // advances the queue when done
            return;
        }
        ql_last_status = ql_format("Pack download failed: HTTP %d \u2014 %s", status,
                                   ql_last_response_excerpt.c_str());
        _show_message(ql_format("Pack download failed: HTTP %d", status), 2.0f);
        _ql_drop_failed_download(slug, response);
        _ql_start_next_pack_download();
        return;
    }
    if (!read.object) {
        if (!ql_use_query_routes && resend("Server returned non-JSON")) return;
        forget_password();
        ql_last_status = ql_format("Bad server response: HTTP %d \u2014 %s", status,
                                   ql_last_response_excerpt.c_str());
        _show_message("Bad server response. Open Account for details.", 2.0f);
        _ql_start_next_pack_download();
        return;
    }
    forget_password();
    const mb::Json& answer = *read.object;
    if (status == 401 || status == 403) {
        ql_last_status = ql_format("HTTP %d: %s", status,
                                   read.error.value_or("Authentication required").c_str());
        if (status == 401) _clear_ql_account();
        _show_message(ql_last_status, 2.3f);
        _ql_start_next_pack_download();
        return;
    }
    const mb::Json* ok = mb::json_member(answer, "ok");
    const bool ok_true = ok && ok->is_boolean() && ok->get<bool>();
    // A redirect is never followed, so it brings nothing that was asked for.
    if (status >= 300 || (!ok_true && read.error)) {
        ql_last_status =
            ql_format("HTTP %d: %s", status, read.error.value_or("Server error").c_str());
        _show_message(ql_last_status, 2.3f);
        _ql_start_next_pack_download();
        return;
    }
    if (pending == "health") {
        ql_last_status = "Connected to Quillory (" + _ql_route_mode_label() + ")";
        _show_message("Quillory connected.", 1.2f);
    } else if (carries_password(pending)) {
        _ql_handle_login_response(answer);
    } else if (pending == "logout") {
        _clear_ql_account();
        _show_message("Logged out.", 1.4f);
    } else if (pending == "library") {
        _ql_apply_library(answer);
    } else if (pending == "packs") {
        _ql_apply_pack_catalog(answer);
    } else if (pending == "save_get") {
        _ql_apply_cloud_save(std::move(*read.object));  // read on background work
    } else if (pending == "save_post") {
        ql_last_status = "Cloud save updated";
        _show_message(ql_last_status, 1.2f);
    }
    _ql_start_next_pack_download();
}

}  // namespace marbleton
