#pragma once
// File access for the engine: the two roots (the read-only resource folder and the per-user data
// folder) behind the "res://" and "user://" prefixes that stored paths use, plus whole-file reads
// and writes. Nothing here throws; failures come back as an empty optional, an empty path or
// false. replace_file_atomic() guarantees that the target holds either its old content or the
// new content in full, never a mixture, even across a crash or a full disk.
//
// Writes never follow a symbolic link out of their root. The forms taking a root and a relative
// name walk from the root one part at a time (see safe_paths.hpp), so nothing that lies below
// the root, links included, can send them elsewhere; the forms taking a whole path treat its
// folder as the root and never write through a link at the file name itself.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

inline constexpr std::string_view kResourcePrefix = "res://";
inline constexpr std::string_view kUserPrefix = "user://";

struct FileRoots {
    std::filesystem::path resource_dir;
    std::filesystem::path user_dir;

    // "res://a/b" -> resource_dir/a/b, "user://a/b" -> user_dir/a/b. Empty for any other form,
    // for a root that is not set, and for paths that would leave their root ("res://../x",
    // "user:///etc"); ".." that stays inside the root is fine.
    std::filesystem::path resolve(std::string_view prefixed) const;
};

// root/relative with relative normalised; empty when relative is absolute, holds a NUL or
// climbs out of root with "..". An empty relative gives root itself.
std::filesystem::path path_below(const std::filesystem::path& root, std::string_view relative);

// The per-user data folder that SDL picks for this organisation and app (created if missing),
// or an empty path when there is none. The names must never change once a game has shipped.
std::filesystem::path user_data_folder(const char* org, const char* app);

struct FolderEntry {
    std::string name;
    bool is_folder = false;
};

// The entries of a folder in the order the system gives them (callers that need an order sort),
// without "." and "..". None when the folder cannot be opened.
std::optional<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder);

// Creates the folder and its missing parents; true when the folder exists afterwards. The
// path is taken as given, links included: for names that come from outside use the form below.
bool make_folders(const std::filesystem::path& folder);
// Creates root/relative and its missing parents below the existing root. False for a relative
// name that is not plain (absolute, "..", "\\", ...; see plain_parts) or that meets a link.
bool make_folders(const std::filesystem::path& root, std::string_view relative);

bool path_exists(const std::filesystem::path& path);
bool folder_exists(const std::filesystem::path& path);

// Whole regular files only; none for a missing file, a folder or a read error.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path);
std::optional<std::string> read_file_text(const std::filesystem::path& path);

// Plain write (create or truncate); a failure can leave a partial file. For content that must
// survive a crash use replace_file_atomic().
bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
bool write_file(const std::filesystem::path& path, std::string_view text);
bool write_file(const std::filesystem::path& root, std::string_view relative,
                std::span<const std::uint8_t> bytes);
bool write_file(const std::filesystem::path& root, std::string_view relative,
                std::string_view text);

// Writes a temp file beside the target, flushes it to disk, renames it over the target and
// flushes the folder. On failure the target is as it was and the temp file is gone.
bool replace_file_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
bool replace_file_atomic(const std::filesystem::path& path, std::string_view text);
bool replace_file_atomic(const std::filesystem::path& root, std::string_view relative,
                         std::span<const std::uint8_t> bytes);
bool replace_file_atomic(const std::filesystem::path& root, std::string_view relative,
                         std::string_view text);

// The temp files of replace_file_atomic are named ".<target name>.tmp-" and six letters or
// digits, beside their target: hidden, so that folder scans skip them, and recognisable, so that
// what a killed save left behind can be found. Staging folders are named the same way.
bool is_temp_name(std::string_view name);

// Removes every temp file or staging folder directly in folder, as left by a save or an unpack
// that was interrupted; links of that name are removed, not followed. Call it before anything
// in the folder is written. Returns how many were removed.
std::size_t remove_stale_temp_files(const std::filesystem::path& folder);

// A new empty folder beside target (made with its missing parents) under a temp name, to be
// filled and then moved into place with replace_folder(). Empty path on failure.
std::filesystem::path make_staging_folder(const std::filesystem::path& target);

// Moves the folder staged to target in one step, replacing an existing target folder whole (its
// old content is removed). On failure target is as it was and staged is left to the caller.
bool replace_folder(const std::filesystem::path& staged, const std::filesystem::path& target);

// Removes a folder and everything below it; links are removed, never followed.
bool remove_tree(const std::filesystem::path& folder);

// Removes a file (not a folder); false when nothing was removed.
bool remove_file(const std::filesystem::path& path);

}  // namespace mb
