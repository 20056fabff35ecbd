/*
 * Derives a file's media type and caching rule from its name, without touching the disk. The type
 * comes from a table keyed by extension. The caching rule depends on whether some part of the name
 * looks like a content hash.
 */
#include "server/http/web_file_names.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quillory {

namespace {

// Keep the array size equal to the number of rows: spare entries would have an empty extension,
// and a name ending in a dot would match them and get an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kMediaTypes{{
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"wasm", "application/wasm"},
    {"data", "application/octet-stream"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"xml", "application/xml"},
    {"zip", "application/zip"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"gif", "image/gif"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
}};

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Requiring a digit keeps words spelled in hex letters, such as "deadbeef", from passing as a hash
// and being cached for a year.
bool is_hash(std::string_view part) {
    return part.size() >= 8 && std::all_of(part.begin(), part.end(), is_hex_digit) &&
           std::any_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Only the text after the last dot counts, so "app.js.map" is typed as a map. The comparison is
// case-sensitive: "PNG" gets the fallback.
std::string_view media_type_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string_view extension = name.substr(dot + 1);
        for (const auto& [known, type] : kMediaTypes)
            if (extension == known) return type;
    }
    return "application/octet-stream";
}

bool names_its_content(std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        // Without a further separator find_first_of gives npos, which min turns into the end of
        // the name. In "app-12345678.js", "app" is too short and "12345678" settles it.
        const std::size_t end = std::min(name.find_first_of(".-", start), name.size());
        if (is_hash(name.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

std::string_view cache_control_of(std::string_view name) {
    return names_its_content(name) ? "public, max-age=31536000, immutable" : "no-cache";
}

}  // namespace quillory
