// File layout: the magic "MBV1", the secretbox nonce, then the box (MAC and ciphertext).

#include "platform/vault/sealed_secret_file.hpp"

#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/base/file_to_read.hpp"
#include "platform/vault/libsodium_symbols.hpp"
#include "platform/vault/private_file.hpp"

namespace mb {
namespace {

// Compared before a key is derived, so a file in another format is refused without asking for the
// machine id or the key file.
constexpr std::array<unsigned char, 4> kMagic{'M', 'B', 'V', '1'};
constexpr std::string_view kKeyLabel = "mb credential vault key v1";
// 4 + 24 = 28 bytes stand before the box. Sealing and opening both use this offset, so changing it
// makes existing files unreadable.
constexpr std::size_t kHeaderBytes = kMagic.size() + crypto_secretbox_NONCEBYTES;
// Checked when sealing and also used to bound the read when opening, so a file that could be
// sealed is never too large to open: at most 28 + 16 + 65536 = 65580 bytes.
constexpr std::size_t kMaxSecretBytes = 64 * 1024;
constexpr std::size_t kRandomKeyBytes = 32;
constexpr std::array<const char*, 2> kSystemMachineIdPaths{"/etc/machine-id",
                                                           "/var/lib/dbus/machine-id"};

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Without libsodium no key is made, so no file is sealed or opened.

// Wiped when it goes out of scope (nothing was put in it without libsodium).
struct KeyHolder {
    Key key{};
    ~KeyHolder() {
        // A plain memset just before the object ends could be dropped as a dead store;
        // sodium_memzero is not.
        if (const LibsodiumSymbols* s = libsodium_symbols())
            s->sodium_memzero(key.data(), key.size());
    }
};

void hash_part(const LibsodiumSymbols& s, crypto_generichash_state& state, std::string_view part) {
    // Each part ends with NUL, so that no two different triples hash the same bytes.
    s.crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                                part.size());
    // "ab" then "c" hashes as ab, NUL, c, NUL, while "a" then "bc" hashes as a, NUL, bc, NUL.
    // Without the terminator both would be abc.
    const unsigned char end = 0;
    s.crypto_generichash_update(&state, &end, 1);
}

// Derives the box key from the label, the binding (machine id or random key bytes), the real user
// id and the context, in that order. Changing a part or the order gives another key, and files
// already sealed no longer open.
void hash_key(const LibsodiumSymbols& s, const SealedSecretFile& file, std::string_view binding,
              Key& out) {
    crypto_generichash_state state;
    s.crypto_generichash_init(&state, nullptr, 0, out.size());
    hash_part(s, state, kKeyLabel);
    hash_part(s, state, binding);
    hash_part(s, state, std::to_string(::getuid()));
    hash_part(s, state, file.context);
    s.crypto_generichash_final(&state, out.data(), out.size());
    // The hash state has taken in the binding, so it is wiped like the key itself.
    s.sodium_memzero(&state, sizeof state);
}

bool machine_key(const SealedSecretFile& file, Key& out) {
    const LibsodiumSymbols* s = libsodium_symbols();
    if (s == nullptr) return false;
    const std::optional<std::string> machine = read_machine_id(file.machine_id_path);
    if (!machine) return false;
    hash_key(*s, file, *machine, out);
    return true;
}

// The random key file's bytes, made first when make is set and there is none.
bool random_key(const SealedSecretFile& file, bool make, Key& out) {
    const LibsodiumSymbols* s = libsodium_symbols();
    // An empty key_path turns the fallback off: a machine without an id then cannot seal at all.
    if (file.key_path.empty() || s == nullptr) return false;
    std::optional<std::vector<unsigned char>> bytes =
        read_private_file(file.key_path, kRandomKeyBytes);
    // Opening passes make as false, since a newly made key could not open a file that already
    // exists.
    if (!bytes && make) {
        std::vector<unsigned char> fresh(kRandomKeyBytes);
        s->randombytes_buf(fresh.data(), fresh.size());
        // The new key is used only once it is on disk. If the write fails, bytes stays empty and
        // sealing fails, instead of leaving a file whose key is lost.
        if (replace_private_file(file.key_path, fresh)) bytes = std::move(fresh);
        // After a successful move fresh is empty and nothing is wiped here; the moved bytes are
        // wiped below once hashed. After a failed write it still holds the key.
        s->sodium_memzero(fresh.data(), fresh.size());
    }
    // A key file that was read but is shorter than 32 bytes ends here, and is not replaced even
    // when make is set.
    if (!bytes || bytes->size() != kRandomKeyBytes) return false;
    hash_key(*s, file,
             std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), out);
    s->sodium_memzero(bytes->data(), bytes->size());
    return true;
}

// The machine's key where it has an id; else the random one.
bool sealing_key(const SealedSecretFile& file, Key& out) {
    // The order matters: random_key runs only when there is no machine key, so no key file is made
    // on a machine that has an id.
    return machine_key(file, out) || random_key(file, true, out);
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    // For "\tabc \n" first is 1 and last is 3, so 3 characters from index 1 are kept.
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::optional<std::string> read_machine_id(const std::filesystem::path& override_path) {
    std::vector<std::filesystem::path> candidates;
    // An override replaces the system paths altogether; if it gives no id, they are not tried.
    if (override_path.empty()) {
        candidates.assign(kSystemMachineIdPaths.begin(), kSystemMachineIdPaths.end());
    } else {
        candidates.push_back(override_path);
    }
    for (const std::filesystem::path& path : candidates) {
        // Often a link to the other one, so links are followed here.
        const int fd = open_file_to_read(path, LinkAtName::follow);
        if (fd < 0) continue;
        std::array<char, 256> buffer{};
        // A single read, so at most the first 256 bytes count. A failed, empty or blank file moves
        // on to the next candidate.
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        if (got <= 0) continue;
        std::string id = trimmed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        if (!id.empty()) return id;
    }
    return std::nullopt;
}

bool seal_secret_file(const SealedSecretFile& file, std::string_view secret) {
    if (secret.size() > kMaxSecretBytes) return false;
    KeyHolder holder;
    if (!sealing_key(file, holder.key)) return false;
    // A 10-byte secret makes a file of 28 + 16 + 10 = 54 bytes.
    std::vector<unsigned char> sealed(kHeaderBytes + crypto_secretbox_MACBYTES + secret.size());
    std::memcpy(sealed.data(), kMagic.data(), kMagic.size());
    unsigned char* nonce = sealed.data() + kMagic.size();
    const LibsodiumSymbols& s = *libsodium_symbols();  // the key above needed it
    // The key is the same at each seal of the same entry, so the nonce must be new every time:
    // secretbox loses its secrecy when a key and nonce pair is used twice.
    s.randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    s.crypto_secretbox_easy(sealed.data() + kHeaderBytes,
                            reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                            nonce, holder.key.data());
    return replace_private_file(file.path, sealed);
}

std::optional<std::string> open_sealed_secret_file(const SealedSecretFile& file) {
    const auto sealed =
        read_private_file(file.path, kHeaderBytes + crypto_secretbox_MACBYTES + kMaxSecretBytes);
    // The size check must come before the subtractions below, which are unsigned and would wrap
    // for a file under 44 bytes.
    if (!sealed || sealed->size() < kHeaderBytes + crypto_secretbox_MACBYTES ||
        std::memcmp(sealed->data(), kMagic.data(), kMagic.size()) != 0) {
        return std::nullopt;
    }
    const std::size_t box_bytes = sealed->size() - kHeaderBytes;
    std::string secret(box_bytes - crypto_secretbox_MACBYTES, '\0');
    const auto open_with = [&](const Key& key) {
        // The MAC is checked before anything is decrypted, so a wrong key fails here and the same
        // buffer can serve the next try. The symbols are not null, since a key function has
        // succeeded before each call.
        return libsodium_symbols()->crypto_secretbox_open_easy(
                   reinterpret_cast<unsigned char*>(secret.data()), sealed->data() + kHeaderBytes,
                   box_bytes, sealed->data() + kMagic.size(), key.data()) == 0;
    };
    // Sealed with the random key while the machine had no id, the file still opens once it
    // has one.
    KeyHolder machine;
    if (machine_key(file, machine.key) && open_with(machine.key)) return secret;
    KeyHolder random;
    if (random_key(file, false, random.key) && open_with(random.key)) return secret;
    return std::nullopt;
}

bool remove_sealed_secret_file(const SealedSecretFile& file) {
    std::error_code error;
    // Removing a file that is not there sets no error, so that counts as success. The random key
    // file stays.
    std::filesystem::remove(file.path, error);
    return !error;
}

}  // namespace mb
