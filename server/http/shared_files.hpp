#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace quillory {

// The bytes of the files being sent, one copy per file however many clients read it at once:
// a slow reader holds the copy everyone shares, not one of its own. A copy lives while some
// answer holds it; a file changed on disk is another file.
class SharedFiles {
  public:
    // The bytes of the open regular file `fd`; null when it cannot be read.
    std::shared_ptr<const std::string> bytes_of(int fd);

  private:
    using Key = std::tuple<dev_t, ino_t, off_t, long long>;  // device, inode, size, mtime (ns)
    // One file's copy. Its own lock, so that a burst of first requests reads the file once
    // while other files are read meanwhile.
    struct Slot {
        std::mutex mutex;
        std::weak_ptr<const std::string> bytes;
    };
    std::shared_ptr<Slot> slot_of(const Key& key);

    std::mutex mutex_;
    std::map<Key, std::shared_ptr<Slot>> slots_;
};

}  // namespace quillory
