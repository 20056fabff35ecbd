/*
 * Serves the files below one folder for GET and HEAD. The request path is split into checked
 * names, which are opened one folder at a time relative to the folder before, so the file served
 * is the one those steps reached. The answer's tag and body are then taken from the open
 * descriptor, or from that of a precompressed sibling when the client accepts one. Bodies are
 * buffers shared through SharedFiles, and refusals get the same page headers as files.
 */
#include "server/http/web_root.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "server/http/content_coding.hpp"
#include "server/http/web_file_names.hpp"

namespace quillory {

namespace {

// The page runs the game's wasm and talks only to its own origin. Cross-origin isolation lets
// a threaded build have SharedArrayBuffer.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
    "img-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; "
    "object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'none'";

// Sole owner of a file descriptor, closed on destruction; a negative value means none.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        // The old descriptor passes to `other` and is closed when that dies. In find_file this
        // keeps the parent folder open until the open relative to it has returned.
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

struct Coding {
    const char* name;
    const char* suffix;
};
// In order of preference: a client that takes both gets the Brotli file if there is one.
constexpr Coding kPrecompressed[] = {{"br", ".br"}, {"gzip", ".gz"}};

// The parts of a path below the root, or none when one is ".", "..", hidden, or holds a
// backslash or NUL.
std::optional<std::vector<std::string>> path_parts(std::string_view path) {
    if (!path.starts_with('/')) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t at = 1;
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        // A leading dot covers ".", ".." and hidden names alike. A NUL would cut the name short at
        // c_str(), so the name opened would not be the one checked. The explicit length 2 keeps
        // the NUL in the search set.
        if (part.starts_with('.') ||
            part.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
            return std::nullopt;
        }
        // Empty parts are skipped: "/a//b/" gives "a" and "b", and "/" gives an empty list, which
        // is not a refusal.
        if (!part.empty()) parts.emplace_back(part);
        at = end + 1;
    }
    return parts;
}

// O_NOFOLLOW guards only the last component of a path, so callers pass a single name at a time; a
// symbolic link at any step below the root then fails to open.
Fd open_below(int folder, const std::string& name, int flags) {
    return Fd(::openat(folder, name.c_str(), flags | O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

// Looks without opening, and a symbolic link counts as no file, in line with what open_below
// accepts.
bool is_regular_file(int folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode);
}

// Non-blocking: a pipe left in the folder must not hold the request up.
Fd open_regular_file(int folder, const std::string& name) {
    Fd file = open_below(folder, name, O_NONBLOCK);
    struct stat info {};
    // The type is checked on the open descriptor, so the name cannot come to mean something else
    // between check and use.
    if (file.valid() && (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))) return Fd(-1);
    return file;
}

// The file a path names, open, with its folder and its name there.
struct Found {
    Fd folder{-1};
    Fd file{-1};
    std::string name;
};

// `parts` may be empty only with wants_index; otherwise parts.size() - 1 would wrap around. A
// missing folder or file shows as an invalid descriptor in the result.
Found find_file(const std::filesystem::path& root, const std::vector<std::string>& parts,
                bool wants_index) {
    Found found;
    // Opened without O_NOFOLLOW, so the root itself may be a symbolic link.
    found.folder = Fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::size_t folder_parts = wants_index ? parts.size() : parts.size() - 1;
    // For "/a/b.js" this opens "a" and leaves "b.js" as the name; for "/a/" it opens "a" and the
    // name becomes index.html.
    for (std::size_t i = 0; found.folder.valid() && i < folder_parts; ++i)
        found.folder = open_below(found.folder.get(), parts[i], O_DIRECTORY);
    if (!found.folder.valid()) return found;
    found.name = wants_index ? "index.html" : parts.back();
    found.file = open_regular_file(found.folder.get(), found.name);
    return found;
}

// A Brotli file of 120 bytes modified at 5 s and 7 ns gets "120-5000000007-br", quotes included.
// The coding is part of the tag because the coded and the plain bytes are different bodies under
// one URL.
std::string entity_tag(int fd, const char* coding) {
    struct stat info {};
    ::fstat(fd, &info);
    const auto modified =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return "\"" + std::to_string(info.st_size) + "-" + std::to_string(modified) +
           (coding ? std::string("-") + coding : std::string()) + "\"";
}

// Splitting at commas is enough because the tags made by entity_tag hold none.
bool matches_tag(std::string_view if_none_match, const std::string& tag) {
    std::size_t at = 0;
    while (at < if_none_match.size()) {
        const std::size_t end = std::min(if_none_match.find(',', at), if_none_match.size());
        std::string_view item = if_none_match.substr(at, end - at);
        while (item.starts_with(' ')) item.remove_prefix(1);
        while (item.ends_with(' ')) item.remove_suffix(1);
        // If-None-Match compares weakly, so a tag that came back marked weak still matches.
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == tag) return true;
        at = end + 1;
    }
    return false;
}

// An absent header reads as an empty one, which matches no tag.
std::string header(const ApiRequest& request, const char* name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

ApiResponse plain(int status, const char* text) {
    return {status, text, nullptr, nullptr, "text/plain; charset=utf-8", {}};
}

void add_page_headers(ApiResponse& answer) {
    answer.headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
    answer.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    answer.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
}

// The best precompressed sibling the client takes, in place of the file itself.
const Coding* swap_in_precompressed(const ApiRequest& request, Found& found) {
    const std::string accepted = header(request, "accept-encoding");
    for (const Coding& coding : kPrecompressed) {
        if (!accepts_coding(accepted, coding.name)) continue;
        Fd compressed = open_regular_file(found.folder.get(), found.name + coding.suffix);
        // A sibling that is missing or cannot be opened leads to the next coding; if none opens,
        // found.file is still the plain file.
        if (!compressed.valid()) continue;
        // The name stays that of the plain file, so "app.js.br" is still sent with the type and
        // caching rule of "app.js".
        found.file = std::move(compressed);
        return &coding;
    }
    return nullptr;
}

ApiResponse file_answer(const ApiRequest& request, Found found, SharedFiles& files) {
    // Asks whether any sibling exists, not whether this client takes one: the plain answer needs
    // Vary too, or a shared cache could hand it to clients that should get another coding.
    const bool precompressed =
        std::any_of(std::begin(kPrecompressed), std::end(kPrecompressed), [&](const Coding& c) {
            return is_regular_file(found.folder.get(), found.name + c.suffix);
        });
    const Coding* sent = precompressed ? swap_in_precompressed(request, found) : nullptr;
    ApiResponse answer = plain(200, "");
    answer.content_type = media_type_of(found.name);
    answer.headers.emplace_back("Cache-Control", cache_control_of(found.name));
    // Taken after the swap, so size and time are those of the file really sent.
    const std::string tag = entity_tag(found.file.get(), sent ? sent->name : nullptr);
    answer.headers.emplace_back("ETag", tag);
    if (precompressed) answer.headers.emplace_back("Vary", "Accept-Encoding");
    if (sent) answer.headers.emplace_back("Content-Encoding", sent->name);
    // Decided before the bytes are fetched, so a revalidation costs no read; the 304 still carries
    // the caching headers set above.
    if (matches_tag(header(request, "if-none-match"), tag)) {
        answer.status = 304;
        return answer;
    }
    std::shared_ptr<const std::string> bytes = files.bytes_of(found.file.get());
    // A new answer is built, so the failure does not go out with the file's ETag and cache
    // lifetime.
    if (!bytes) return plain(500, "The file could not be read.\n");
    // Sent from a shared buffer: an engine compresses only bodies it holds itself.
    if (!bytes->empty()) answer.shared_body = std::move(bytes);
    return answer;
}

ApiResponse unadorned_answer(const std::filesystem::path& folder, const ApiRequest& request,
                             SharedFiles& files) {
    if (request.method != "GET" && request.method != "HEAD") {
        ApiResponse refused = plain(405, "Only GET and HEAD are served here.\n");
        refused.headers.emplace_back("Allow", "GET, HEAD");
        return refused;
    }
    const std::optional<std::vector<std::string>> parts = path_parts(request.path);
    if (!parts) return plain(400, "The path is not one of a file here.\n");
    // A path without a final slash names a file: "/docs" is a 404 when docs is a folder, while
    // "/docs/" looks for its index.html.
    Found found = find_file(folder, *parts, parts->empty() || request.path.ends_with('/'));
    if (!found.file.valid()) return plain(404, "There is no such file.\n");
    return file_answer(request, std::move(found), files);
}

}  // namespace

ApiResponse WebRoot::answer(const ApiRequest& request) const {
    ApiResponse answer = unadorned_answer(folder_, request, *files_);
    // Added last and in one place, so that a 304, 404 or 405 carries these headers as well.
    add_page_headers(answer);
    return answer;
}

}  // namespace quillory
