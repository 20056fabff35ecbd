#pragma once
// Linked programs kept between runs as the driver's own program binaries, one file each in a
// cache folder, so that a start after the first skips compiling and linking. A file is named
// by a hash of the driver's name and version and the program's full source; it holds a small
// header (magic, layout version, that hash again, the binary's format, length and checksum)
// before the binary. Files come from outside: anything that does not match in every field,
// or that the driver refuses, is ignored and the program is compiled as if nothing was cached.
// Without a folder, or on a driver that offers no binary format, the cache does nothing.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/gfx/gl.hpp"

namespace mb {

class ProgramCache {
  public:
    // Needs a current GL context; an empty folder turns the cache off.
    explicit ProgramCache(std::filesystem::path folder);

    bool enabled() const { return enabled_; }
    // A program linked from the cached binary for this source, or 0.
    GLuint load(std::string_view source) const;
    // Keeps a linked program's binary (made with the retrievable hint) for the next start.
    void store(std::string_view source, GLuint program) const;
    // The file that holds the program for this source.
    std::filesystem::path file_for(std::string_view source) const;

  private:
    std::uint64_t key(std::string_view source) const;

    std::filesystem::path folder_;
    std::string driver_;  // renderer and version: a driver update invalidates every file
    bool enabled_ = false;
};

}  // namespace mb
