#pragma once
// A secret kept in a file of the per-user folder where no system store answers. The file holds
// only libsodium's secretbox of the secret (random nonce) under a key hashed from the machine
// id, the user id and the entry's context, so the secret is never on disk in clear and a copy
// of the file is useless on another machine or to another user. A machine without an id (a
// minimal container) uses a random key kept in an owner-only file of the per-user folder
// instead, made at the first seal: the file is then bound to that key file, not to the
// machine. Files are written atomically and are readable by their owner only from the moment
// they exist.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mb {

struct SealedSecretFile {
    std::filesystem::path path;
    // Empty: the system's (/etc/machine-id, else /var/lib/dbus/machine-id).
    std::filesystem::path machine_id_path;
    std::string context;  // what the secret belongs to; part of the key
    // The random key used where the machine has no id; none when empty.
    std::filesystem::path key_path;
};

// The trimmed machine id, or none when there is no readable, non-empty one.
std::optional<std::string> read_machine_id(const std::filesystem::path& override_path);

bool seal_secret_file(const SealedSecretFile& file, std::string_view secret);
// None for a missing, damaged or foreign file.
std::optional<std::string> open_sealed_secret_file(const SealedSecretFile& file);
// True once no such file exists.
bool remove_sealed_secret_file(const SealedSecretFile& file);

}  // namespace mb
