// Prefix resolution, folders and whole-file access on real files in a temp folder.

#include "platform/io/files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "tests/platform_io/io_temp_folder.hpp"

namespace mb {
namespace {

using test::TempFolder;
using ::testing::UnorderedElementsAre;

struct ResolveCase {
    const char* prefixed;
    const char* expected;  // nullptr when rejected
};

TEST(FileRootsTest, ResolvesPrefixesAndRejectsEscapes) {
    const FileRoots roots{"/game/res", "/home/p/data"};
    const ResolveCase cases[] = {
        {"res://image_packs/default/a.png", "/game/res/image_packs/default/a.png"},
        {"user://server_packs/x/b.jpg", "/home/p/data/server_packs/x/b.jpg"},
        {"res://", "/game/res"},
        {"user://a/./b//c", "/home/p/data/a/b/c"},
        {"user://a/../b", "/home/p/data/b"},
        {"user://a/..", "/home/p/data"},
        {"res://..", nullptr},
        {"res://../res/x", nullptr},
        {"user://a/../../x", nullptr},
        {"user:///etc/passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"image_packs/a.png", nullptr},
        {"file://a", nullptr},
        {"RES://a", nullptr},
    };
    for (const ResolveCase& c : cases) {
        const std::filesystem::path expected = c.expected ? c.expected : "";
        EXPECT_EQ(roots.resolve(c.prefixed), expected) << c.prefixed;
    }
    EXPECT_EQ((FileRoots{"", "/u"}.resolve("res://a")), std::filesystem::path());
    EXPECT_EQ(roots.resolve(std::string_view("res://a\0/../..", 14)), std::filesystem::path());
}

TEST(FileRootsTest, UserDataFolderIsCreatedBelowTheXdgDataHome) {
    const TempFolder temp;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
    const std::filesystem::path folder = user_data_folder("TestOrg", "TestApp");
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder_exists(folder));
    EXPECT_EQ(folder.string().rfind(temp.path().string(), 0), 0u) << folder;
}

TEST(FoldersTest, MakeListAndCheck) {
    const TempFolder temp;
    ASSERT_TRUE(make_folders(temp / "a/b/c"));
    EXPECT_TRUE(make_folders(temp / "a/b/c")) << "an existing folder is fine";
    EXPECT_TRUE(folder_exists(temp / "a/b"));
    ASSERT_TRUE(write_file(temp / "a/file.txt", "x"));
    ASSERT_TRUE(write_file(temp / "a/.hidden", ""));

    const auto entries = list_folder(temp / "a");
    ASSERT_TRUE(entries.has_value());
    std::vector<std::pair<std::string, bool>> seen;
    for (const FolderEntry& e : *entries) seen.emplace_back(e.name, e.is_folder);
    EXPECT_THAT(seen, UnorderedElementsAre(std::pair<std::string, bool>{"b", true},
                                           std::pair<std::string, bool>{"file.txt", false},
                                           std::pair<std::string, bool>{".hidden", false}));

    EXPECT_TRUE(path_exists(temp / "a/file.txt"));
    EXPECT_FALSE(folder_exists(temp / "a/file.txt"));
    EXPECT_FALSE(path_exists(temp / "nothing"));
    EXPECT_FALSE(list_folder(temp / "nothing").has_value());
    EXPECT_FALSE(list_folder(temp / "a/file.txt").has_value());
    EXPECT_FALSE(make_folders(temp / "a/file.txt/sub")) << "a file stands in the way";
}

TEST(WholeFileTest, WriteReadAndRemove) {
    const TempFolder temp;
    const std::vector<std::uint8_t> bytes{0, 1, 0, 255, '\n', 0};
    ASSERT_TRUE(write_file(temp / "bin", bytes));
    EXPECT_EQ(read_file_bytes(temp / "bin"), bytes);
    ASSERT_TRUE(write_file(temp / "text", "héllo\n"));
    ASSERT_TRUE(write_file(temp / "text", "short")) << "rewriting truncates";
    EXPECT_EQ(read_file_text(temp / "text"), "short");
    ASSERT_TRUE(write_file(temp / "empty", ""));
    EXPECT_EQ(read_file_text(temp / "empty"), "");

    EXPECT_FALSE(read_file_text(temp / "missing").has_value());
    EXPECT_FALSE(read_file_bytes(temp.path()).has_value()) << "a folder is not a file";
    EXPECT_FALSE(write_file(temp / "no/such/folder/f", "x"));

    EXPECT_TRUE(remove_file(temp / "text"));
    EXPECT_FALSE(path_exists(temp / "text"));
    EXPECT_FALSE(remove_file(temp / "text"));
    ASSERT_TRUE(make_folders(temp / "folder"));
    EXPECT_FALSE(remove_file(temp / "folder"));
}

// Atomic replacement: success replaces the whole content, any failure keeps the old file and
// leaves no temp file behind.
class AtomicReplaceTest : public ::testing::Test {
  protected:
    std::vector<std::string> names_in(const std::filesystem::path& folder) const {
        std::vector<std::string> names;
        for (const FolderEntry& e : list_folder(folder).value_or(std::vector<FolderEntry>{})) {
            names.push_back(e.name);
        }
        return names;
    }
    TempFolder temp_;
};

TEST_F(AtomicReplaceTest, ReplacesOrCreates) {
    ASSERT_TRUE(replace_file_atomic(temp_ / "save.json", "first, a longer text"));
    ASSERT_TRUE(replace_file_atomic(temp_ / "save.json", "second"));
    EXPECT_EQ(read_file_text(temp_ / "save.json"), "second");
    EXPECT_THAT(names_in(temp_.path()), UnorderedElementsAre("save.json"));
}

TEST_F(AtomicReplaceTest, FailsWhereNoTempFileCanBeMade) {
    ASSERT_TRUE(write_file(temp_ / "plain", "old"));
    EXPECT_FALSE(replace_file_atomic(temp_ / "plain/save.json", "new")) << "parent is a file";
    EXPECT_FALSE(replace_file_atomic(temp_ / "missing/save.json", "new"));
    EXPECT_EQ(read_file_text(temp_ / "plain"), "old");
    EXPECT_THAT(names_in(temp_.path()), UnorderedElementsAre("plain"));
}

TEST_F(AtomicReplaceTest, FailedRenameRemovesTheTempFile) {
    ASSERT_TRUE(make_folders(temp_ / "save.json/inside"));
    EXPECT_FALSE(replace_file_atomic(temp_ / "save.json", "new"));
    EXPECT_TRUE(folder_exists(temp_ / "save.json/inside"));
    EXPECT_THAT(names_in(temp_.path()), UnorderedElementsAre("save.json"));
}

// A file size limit makes the write itself fail part-way, as a full disk would; unlike
// permissions it also binds root.
TEST_F(AtomicReplaceTest, FailedWriteKeepsTheOldContent) {
    ASSERT_TRUE(replace_file_atomic(temp_ / "save.json", "old content"));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool replaced = replace_file_atomic(temp_ / "save.json", std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(replaced);
    EXPECT_EQ(read_file_text(temp_ / "save.json"), "old content");
    EXPECT_THAT(names_in(temp_.path()), UnorderedElementsAre("save.json"));
}

}  // namespace
}  // namespace mb
