#pragma once
// The one way a file is opened for reading. A pipe or device planted where a file is expected
// would block open() or read() for ever, so the open never waits (O_NONBLOCK) and anything but a
// regular file is refused before a byte is read. In the game's own folders a link at the file's
// name is refused too; folders above it may be links (a build tree links the shipped packs).

#include <filesystem>

namespace mb {

enum class LinkAtName { refuse, follow };

// A descriptor (close-on-exec) of the regular file at path, or -1. The caller closes it.
int open_file_to_read(const std::filesystem::path& path, LinkAtName links = LinkAtName::refuse);

}  // namespace mb
