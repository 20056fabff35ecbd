#pragma once
// Unpacking one received pack archive into its pack folder, on background work: it touches only
// the files named here, never the game's state.

#include <cstdint>
#include <filesystem>
#include <string>

namespace marbleton {

struct QlPackUnpack {
    std::string slug;
    std::filesystem::path received;   // the archive as it arrived
    std::filesystem::path downloads;  // where the archive is kept once installed, as slug.zip
    std::filesystem::path packs;      // the pack goes to packs / slug
    std::uint64_t storage_bytes = 0;  // what all downloaded packs together may take
};

enum class QlUnpackOutcome { installed, cannot_open, cannot_unpack, over_storage };

// The pack installed and its archive kept; or, on any failure, the received file removed and a
// pack installed before left as it was.
QlUnpackOutcome ql_unpack_pack(const QlPackUnpack& unpack);

// The bytes of the regular files below the folders of downloaded packs, without those of the
// pack being replaced (its folder and kept archive) and the received file.
std::uint64_t ql_stored_pack_bytes(const QlPackUnpack& unpack);

}  // namespace marbleton
