#pragma once

#include <filesystem>
#include <string>

namespace quillory::test {

// A fresh folder under /tmp, removed with everything in it when the test ends. Readable by
// others, so a database server running as another user can be pointed below it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quillory::test
