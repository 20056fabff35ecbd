// The ZIP reader on any bytes: opened, every entry listed and read, then unpacked into a fresh
// folder under small limits. No crash, nothing written outside that folder, and the folder
// removed again whatever the archive held.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "platform/io/files.hpp"
#include "platform/io/zip_reader.hpp"

namespace {

namespace fs = std::filesystem;

// Small, so that a bomb costs little time per input; the same checks run as with the defaults.
constexpr mb::ZipLimits kLimits{
    .max_entries = 256, .max_entry_bytes = 1u << 20, .max_total_bytes = 4u << 20};

// A sandbox per process: the archive file and, below a folder of its own, the unpack target.
struct Sandbox {
    fs::path folder;
    Sandbox() {
        std::string pattern = (fs::temp_directory_path() / "marbleton-fuzz-zip-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
    }
    ~Sandbox() { mb::remove_tree(folder); }
};

void check_only_target_below(const fs::path& folder) {
    for (const mb::FolderEntry& entry :
         mb::list_folder(folder).value_or(std::vector<mb::FolderEntry>{})) {
        if (entry.name != "input.zip" && entry.name != "packs") std::abort();
    }
    for (const mb::FolderEntry& entry :
         mb::list_folder(folder / "packs").value_or(std::vector<mb::FolderEntry>{})) {
        if (entry.name != "pack") std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Sandbox sandbox;  // one folder for the whole run; emptied after each input
    if (sandbox.folder.empty()) return 0;
    const fs::path archive = sandbox.folder / "input.zip";
    if (!mb::write_file(archive, std::span(data, size))) return 0;
    mb::IoResult<mb::ZipReader> zip = mb::ZipReader::open(archive, kLimits);
    if (zip) {
        for (std::size_t i = 0; i < zip->entries().size(); ++i) zip->read(i);
        const fs::path target = sandbox.folder / "packs/pack";
        zip->install(target);
        check_only_target_below(sandbox.folder);
        if (!mb::remove_tree(sandbox.folder / "packs")) std::abort();
    } else if (zip.error().empty()) {
        std::abort();
    }
    return 0;
}
