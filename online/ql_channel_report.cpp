// What the channel tells the player and the Diagnostics section: transport texts, the answer
// excerpt, the route mode; and the one lasting switch to query routes with its health check.

#include "online/ql_text.hpp"
#include "platform/io/json_locate.hpp"
#include "platform/io/json_text_repair.hpp"
#include "platform/ui/utf8.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

constexpr const char* kTokenMask = "\"[hidden]\"";

// The excerpt shows a few hundred characters: only the answer's first bytes are read for it,
// enough for those even after a long token is masked, however long the body.
constexpr std::size_t kExcerptSourceBytes = 64u << 10;

// The value of every "token" member, at any depth, masked in place: the rest of the answer
// reads as it came. A value cut off where the text ends is masked up to the end. The text is
// read as the channel reads answers, its bad characters replaced: a stray byte before a token
// must not stop the search for it in an answer the channel accepts.
std::string mask_tokens(std::string_view text) {
    std::string out = mb::replace_bad_json_characters(text);
    const std::vector<mb::TextSpan> spans = mb::json_string_members_of_prefix(out, "token");
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        out.replace(it->begin, it->end - it->begin, kTokenMask);
    }
    return out;
}

}  // namespace

std::string Main::_ql_route_mode_label() const {
    return ql_use_query_routes ? "index.php fallback" : "clean URL";
}

std::string Main::_ql_result_to_text(const mb::HttpResponse& response) {
    switch (response.result) {
        case mb::HttpResult::ok:
            return "Success";
        case mb::HttpResult::cant_connect:
            return "Cannot connect to server";
        case mb::HttpResult::cant_resolve:
            return "DNS lookup failed";
        case mb::HttpResult::connection_error:
            return "Connection error";
        case mb::HttpResult::tls_error:
            return "SSL/TLS handshake failed";
        case mb::HttpResult::no_response:
            return "No response from server";
        case mb::HttpResult::timeout:
            return "Request timed out";
        case mb::HttpResult::too_large:
        case mb::HttpResult::failed:
            break;
    }
    return ql_format("Network error %d", response.code);
}

std::string Main::_ql_excerpt(std::string_view text, std::size_t max_chars) {
    const std::string_view lead = ql_trim_start(text);
    const bool cut = lead.size() > kExcerptSourceBytes;
    std::string shown = ql_shown_text(mask_tokens(lead.substr(0, kExcerptSourceBytes)), max_chars);
    if (cut && !shown.ends_with("...")) shown += "...";
    return shown;
}

bool Main::_ql_should_retry_with_query_route(int status, std::string_view text,
                                             const std::string& pending) const {
    if (ql_use_query_routes) return false;
    if (status == 404 || status == 405) return true;
    return status >= 200 && status <= 299 && pending != "download_pack" &&
           !ql_trim(text).starts_with('{');
}

bool Main::_ql_retry_last_request_with_query_route(const std::string& reason) {
    if (ql_last_route.empty() || ql_use_query_routes) return false;
    const std::string pending = std::exchange(ql_pending_request, {});
    const std::string slug = std::exchange(ql_pending_pack_slug, {});
    ql_use_query_routes = true;
    // Only the route mode changed: the token, maybe still on its way from the keyring, is not
    // stored (an empty one would erase the keyring's).
    _write_ql_account_file();
    ql_last_status = reason + ". Retrying with index.php route mode.";
    _show_message(ql_last_status, 2.0f);
    // Copies: the request overwrites the fields it is given.
    const std::string route = ql_last_route;
    const std::string method = ql_last_method;
    const mb::Json payload = ql_last_payload;
    _ql_request(route, method, payload, pending, slug);
    return true;
}

void Main::_ql_check_health() {
    if (!ql_pending_request.empty()) return;
    ql_last_status = "Checking Quillory server...";
    _ql_request("/health", "GET", mb::Json::object(), "health");
}

}  // namespace marbleton
