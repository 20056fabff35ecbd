// Program binaries on disk, validated before the driver sees them; see program_cache.hpp.

#include "platform/gfx/program_cache.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "platform/io/files.hpp"

namespace mb {

namespace {

// Saves linked programs as files and brings them back on a later run. Both directions derive a key
// from the driver's strings and the source text; it names the file and is repeated in its header.
// load checks the header and checksum before passing the bytes to glProgramBinary, and any
// mismatch or refusal returns 0, so that the caller compiles instead. store fails silently, since
// a missing file costs only a compile.
constexpr std::array<char, 4> kMagic{'M', 'B', 'P', 'B'};
constexpr std::uint32_t kLayoutVersion = 1;
// Far above any real program; a larger length in a header is damage, not a binary.
constexpr std::uint32_t kMaxBinaryBytes = 64u << 20;

// Copied to and from the file as raw memory, so a change to the fields or their order needs a new
// kLayoutVersion.
struct Header {
    std::array<char, 4> magic = kMagic;
    std::uint32_t layout = kLayoutVersion;
    std::uint64_t key = 0;
    std::uint32_t format = 0;
    std::uint32_t length = 0;
    std::uint64_t checksum = 0;
};

// FNV-1a: stable across runs and builds, which std::hash does not promise.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes,
                    std::uint64_t hash = 14695981039346656037u) {
    // Passing an earlier result as `hash` continues it, which gives the same value as hashing both
    // pieces joined.
    for (std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211u;
    }
    return hash;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string gl_string(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

void clear_gl_errors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace

// Needs a current context. The cache stays disabled, and load and store do nothing, without a
// folder or when the driver offers no binary format.
ProgramCache::ProgramCache(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0 || !make_folders(folder_)) return;
    // Binaries fit only the driver that made them. With its strings in the key, another renderer
    // or version looks for other file names and misses the old files.
    driver_ = gl_string(GL_RENDERER) + "\n" + gl_string(GL_VERSION) + "\n";
    enabled_ = true;
}

std::uint64_t ProgramCache::key(std::string_view source) const {
    return fnv1a(bytes_of(source), fnv1a(bytes_of(driver_)));
}

std::filesystem::path ProgramCache::file_for(std::string_view source) const {
    char name[32];
    // Sixteen hex digits, \".bin\" and the terminator take 21 of the 32 characters.
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key(source)));
    return folder_ / name;
}

// The caller owns the returned program.
GLuint ProgramCache::load(std::string_view source) const {
    if (!enabled_) return 0;
    const std::optional<std::vector<std::uint8_t>> file = read_file_bytes(file_for(source));
    if (!file || file->size() < sizeof(Header)) return 0;
    Header header;
    // Copied rather than cast, since the byte buffer is not a Header object.
    std::memcpy(&header, file->data(), sizeof header);
    const std::span<const std::uint8_t> binary(file->data() + sizeof header,
                                               file->size() - sizeof header);
    // The length must equal what follows the header, so a cut or extended file is a miss. The
    // checksum is computed last, once the cheaper tests have passed.
    if (header.magic != kMagic || header.layout != kLayoutVersion || header.key != key(source) ||
        header.length > kMaxBinaryBytes || header.length != binary.size() ||
        header.checksum != fnv1a(binary)) {
        return 0;
    }
    clear_gl_errors();
    const GLuint program = glCreateProgram();
    glProgramBinary(program, header.format, binary.data(), static_cast<GLsizei>(binary.size()));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A driver may refuse even an intact binary, which shows as a failed link or a GL error.
    if (linked != GL_TRUE || glGetError() != GL_NO_ERROR) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void ProgramCache::store(std::string_view source, GLuint program) const {
    if (!enabled_) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<std::uint32_t>(length) > kMaxBinaryBytes) return;
    Header header;
    header.key = key(source);
    std::vector<std::uint8_t> file(sizeof header + static_cast<std::size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    clear_gl_errors();
    glGetProgramBinary(program, length, &written, &format, file.data() + sizeof header);
    if (glGetError() != GL_NO_ERROR || written <= 0) return;
    // The driver may write less than the length it announced; the surplus must go before the
    // checksum, or load would find a length mismatch.
    file.resize(sizeof header + static_cast<std::size_t>(written));
    header.format = format;
    header.length = static_cast<std::uint32_t>(written);
    header.checksum = fnv1a(std::span<const std::uint8_t>(file).subspan(sizeof header));
    std::memcpy(file.data(), &header, sizeof header);
    // Written beside and renamed over, so that a reader never meets half a file; a cache
    // needs no flush to disk, since a damaged file is only a miss.
    const std::filesystem::path target = file_for(source);
    std::filesystem::path temp = target;
    temp += ".tmp";
    // The error_code overloads keep a failed rename or remove from throwing.
    std::error_code error;
    if (!write_file(temp, file)) {
        std::filesystem::remove(temp, error);
        return;
    }
    std::filesystem::rename(temp, target, error);
    if (error) std::filesystem::remove(temp, error);
}

}  // namespace mb
