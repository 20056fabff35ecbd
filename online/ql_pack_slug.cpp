#include "online/ql_pack_slug.hpp"

#include <algorithm>

namespace marbleton {
namespace {

// Room for the ".zip" suffix and a staging name within a file system's 255-byte name limit.
constexpr std::size_t kMaxSlugBytes = 200;

bool is_refused_char(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7f;
}

}  // namespace

bool ql_is_plain_slug(const std::string& slug) {
    // A hidden name would never be found by the pack scan, and "." names the folder itself.
    return !slug.empty() && slug.size() <= kMaxSlugBytes && slug.front() != '.' &&
           slug.find("..") == std::string::npos &&
           std::none_of(slug.begin(), slug.end(), is_refused_char);
}

}  // namespace marbleton
