// File layout: the magic "MBV1", the secretbox nonce, then the box (MAC and ciphertext).

#include "platform/vault/sealed_secret_file.hpp"

#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/vault/private_file.hpp"

namespace mb {
namespace {

constexpr std::array<unsigned char, 4> kMagic{'M', 'B', 'V', '1'};
constexpr std::string_view kKeyLabel = "mb credential vault key v1";
constexpr std::size_t kHeaderBytes = kMagic.size() + crypto_secretbox_NONCEBYTES;
constexpr std::size_t kMaxSecretBytes = 64 * 1024;
constexpr std::array<const char*, 2> kSystemMachineIdPaths{"/etc/machine-id",
                                                           "/var/lib/dbus/machine-id"};

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wiped when it goes out of scope.
struct KeyHolder {
    Key key{};
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

void hash_part(crypto_generichash_state& state, std::string_view part) {
    // Each part ends with NUL, so that no two different triples hash the same bytes.
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                              part.size());
    const unsigned char end = 0;
    crypto_generichash_update(&state, &end, 1);
}

bool derive_key(const SealedSecretFile& file, Key& out) {
    if (sodium_init() < 0) return false;
    const std::optional<std::string> machine = read_machine_id(file.machine_id_path);
    if (!machine) return false;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, out.size());
    hash_part(state, kKeyLabel);
    hash_part(state, *machine);
    hash_part(state, std::to_string(::getuid()));
    hash_part(state, file.context);
    crypto_generichash_final(&state, out.data(), out.size());
    sodium_memzero(&state, sizeof state);
    return true;
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::optional<std::string> read_machine_id(const std::filesystem::path& override_path) {
    std::vector<std::filesystem::path> candidates;
    if (override_path.empty()) {
        candidates.assign(kSystemMachineIdPaths.begin(), kSystemMachineIdPaths.end());
    } else {
        candidates.push_back(override_path);
    }
    for (const std::filesystem::path& path : candidates) {
        // Often a link to the other one, so links are followed here.
        std::ifstream in(path, std::ios::binary);
        std::array<char, 256> buffer{};
        in.read(buffer.data(), buffer.size());
        std::string id =
            trimmed(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
        if (!id.empty()) return id;
    }
    return std::nullopt;
}

bool seal_secret_file(const SealedSecretFile& file, std::string_view secret) {
    if (secret.size() > kMaxSecretBytes) return false;
    KeyHolder holder;
    if (!derive_key(file, holder.key)) return false;
    std::vector<unsigned char> sealed(kHeaderBytes + crypto_secretbox_MACBYTES + secret.size());
    std::memcpy(sealed.data(), kMagic.data(), kMagic.size());
    unsigned char* nonce = sealed.data() + kMagic.size();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + kHeaderBytes,
                          reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                          nonce, holder.key.data());
    return replace_private_file(file.path, sealed);
}

std::optional<std::string> open_sealed_secret_file(const SealedSecretFile& file) {
    const auto sealed =
        read_private_file(file.path, kHeaderBytes + crypto_secretbox_MACBYTES + kMaxSecretBytes);
    if (!sealed || sealed->size() < kHeaderBytes + crypto_secretbox_MACBYTES ||
        std::memcmp(sealed->data(), kMagic.data(), kMagic.size()) != 0) {
        return std::nullopt;
    }
    KeyHolder holder;
    if (!derive_key(file, holder.key)) return std::nullopt;
    const std::size_t box_bytes = sealed->size() - kHeaderBytes;
    std::string secret(box_bytes - crypto_secretbox_MACBYTES, '\0');
    const int opened = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(secret.data()), sealed->data() + kHeaderBytes, box_bytes,
        sealed->data() + kMagic.size(), holder.key.data());
    if (opened != 0) return std::nullopt;
    return secret;
}

bool remove_sealed_secret_file(const SealedSecretFile& file) {
    std::error_code error;
    std::filesystem::remove(file.path, error);
    return !error;
}

}  // namespace mb
