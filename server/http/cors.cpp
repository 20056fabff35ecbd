/*
 * Decides which origins may use the API from a browser and adds the matching headers. Both the
 * preflight answer and ordinary answers go through allow_reading, so they follow the same origin
 * list.
 */
#include "server/http/cors.hpp"

#include <algorithm>
#include <stdexcept>

namespace quillory {

namespace {

std::string header(const ApiRequest& request, const char* name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

}  // namespace

CorsPolicy::CorsPolicy(std::vector<std::string> allowed_origins)
    : origins_(std::move(allowed_origins)) {}

// Compares exactly, so listed origins should be in the lower-case form that checked_origin
// returns.
bool CorsPolicy::allows(const ApiRequest& request) const {
    const std::string origin = header(request, "origin");
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

// nullopt means the request is no preflight to answer here, and the caller handles it like any
// other.
std::optional<ApiResponse> CorsPolicy::preflight(const ApiRequest& request) const {
    if (request.method != "OPTIONS" || !request.headers.contains("access-control-request-method") ||
        !allows(request)) {
        return std::nullopt;
    }
    ApiResponse answer{204, {}, nullptr, nullptr, "text/plain", {}};
    allow_reading(request, answer);
    answer.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    answer.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type");
    answer.headers.emplace_back("Access-Control-Max-Age", "7200");
    return answer;
}

void CorsPolicy::allow_reading(const ApiRequest& request, ApiResponse& answer) const {
    if (origins_.empty()) return;
    // Caches must keep one answer per origin once any origin may get its own.
    answer.headers.emplace_back("Vary", "Origin");
    if (!allows(request)) return;
    // Echoes the one matching origin, as the header can't hold a list. Scripts can read only a few
    // basic headers unless the rest are exposed by name.
    answer.headers.emplace_back("Access-Control-Allow-Origin", header(request, "origin"));
    answer.headers.emplace_back("Access-Control-Expose-Headers", "ETag, Retry-After, X-Request-Id");
}

std::string checked_origin(const std::string& origin) {
    std::string lower = origin;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Used only when scheme_ok holds, so the search has then succeeded and + 3 skips "://".
    const std::size_t scheme_end = lower.find("://");
    const bool scheme_ok = lower.starts_with("https://") || lower.starts_with("http://");
    const std::string host = scheme_ok ? lower.substr(scheme_end + 3) : std::string();
    // With no "/", "?" or "@" allowed, a path, even a lone trailing slash, a query or a user part
    // is refused. Brackets and colons admit IPv6 hosts and ports.
    const bool host_ok = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':' || c == '[' || c == ']';
    });
    if (!host_ok)
        throw std::invalid_argument("--allow-origin takes scheme://host[:port], not " + origin);
    return lower;
}

}  // namespace quillory
