#pragma once

#include <cstddef>
#include <string>

#include "server/store/store.hpp"

namespace quillory {

// A pack archive too large to keep in memory, read from the store a piece at a time, so a
// download costs a piece of memory whatever the pack's size. Reading waits for the database:
// call it where waiting is allowed.
class StreamedArchive {
  public:
    StreamedArchive(Store& store, std::string slug, std::string sha256, std::size_t size)
        : store_(store), slug_(std::move(slug)), sha256_(std::move(sha256)), size_(size) {}
    std::size_t size() const { return size_; }
    // Throws std::runtime_error when the pack was replaced or removed since.
    std::string read(std::size_t offset, std::size_t length) const;

  private:
    Store& store_;
    std::string slug_;
    std::string sha256_;
    std::size_t size_;
};

}  // namespace quillory
