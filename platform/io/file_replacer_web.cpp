/*
 * Each replacement is written inside the call to replace() and only its outcome is queued, so no
 * done runs before the next poll() or finish().
 */
#include "platform/io/file_replacer.hpp"

#include <utility>

#include "platform/io/files.hpp"

namespace mb {

FileReplacer::FileReplacer() = default;

FileReplacer::~FileReplacer() = default;

void FileReplacer::replace(std::filesystem::path path, std::string content, Done done) {
    const bool written = replace_file_atomic(path, content);
    finished_.push_back({std::move(path), {}, std::move(done), written});
    ++unfinished_;
}

void FileReplacer::poll() {
    // Swapped out first, so a done may call replace() without changing the deque being looped
    // over.
    std::deque<Write> finished;
    finished.swap(finished_);
    for (Write& write : finished) {
        --unfinished_;
        if (write.done) write.done(write.written);
    }
}

void FileReplacer::finish() {
    poll();
}

void FileReplacer::run() {}

}  // namespace mb
