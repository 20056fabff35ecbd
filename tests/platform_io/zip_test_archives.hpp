#pragma once
// Archives for the ZIP tests: small ones written here with libzip's writing side, and the
// hostile seed set of the fuzz target made by its script (which makes a 2 GiB bomb at once).

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace mb::test {

struct Member {
    std::string name;  // ending in "/" for a folder
    std::string content;
    bool link = false;  // a symbolic link to content, by its Unix attributes
};

// Stored uncompressed, so that a test can find an entry's bytes in the archive file.
inline bool write_zip(const std::filesystem::path& path, const std::vector<Member>& members) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) return false;
    for (const Member& m : members) {
        zip_int64_t index = -1;
        if (m.name.ends_with('/')) {
            index = zip_dir_add(archive, m.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source =
                zip_source_buffer(archive, m.content.data(), m.content.size(), 0);
            if (source != nullptr) {
                index = zip_file_add(archive, m.name.c_str(), source, ZIP_FL_ENC_UTF_8);
                if (index < 0) zip_source_free(source);
            }
        }
        const auto at = static_cast<zip_uint64_t>(index);
        const bool ok = index >= 0 &&
                        (m.name.ends_with('/') ||
                         zip_set_file_compression(archive, at, ZIP_CM_STORE, 0) == 0) &&
                        (!m.link || zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX,
                                                                     (S_IFLNK | 0777u) << 16) == 0);
        if (!ok) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// The fuzz target's seed archives, written into folder with a bomb of bomb_mib MiB of zeros.
inline bool make_seed_archives(const std::filesystem::path& folder, int bomb_mib) {
    const std::string command = "python3 '" MARBLETON_SOURCE_DIR
                                "/tests/fuzz/make_zip_seeds.py' '" +
                                folder.string() + "' --bomb-mib " + std::to_string(bomb_mib);
    return std::system(command.c_str()) == 0;
}

struct ChildRun {
    int exit_code = -1;         // -1 when it did not exit normally
    long added_memory_mib = 0;  // the child's peak resident memory over what it started with
};

// This process's resident anonymous memory: what a child starts with (file pages are not
// copied at a fork).
inline long anonymous_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        long kib = 0;
        if (key == "RssAnon:" && status >> kib) return kib;
    }
    return 0;
}

// Runs work in a child process, so that its peak memory is its own and a crash is seen. The
// child starts with the memory of this process, so that much is taken off its peak.
inline ChildRun run_in_child(const std::function<int()>& work) {
    const long start_kib = anonymous_kib();
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work());
    int status = 0;
    rusage usage{};
    ChildRun run;
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.added_memory_mib = (usage.ru_maxrss - start_kib) / 1024;
    return run;
}

// Every file and link below folder (links not followed), as paths relative to it.
inline std::vector<std::string> everything_below(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_directory(ec) || it->is_symlink(ec)) {
            found.push_back(std::filesystem::relative(it->path(), folder).string());
        }
    }
    return found;
}

}  // namespace mb::test
