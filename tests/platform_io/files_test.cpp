// Prefix resolution, folders, whole-file access, writes below a root and the clean-up of stale
// temp files, on real files in a temp folder.

#include "platform/io/files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "tests/platform_io/io_temp_folder.hpp"

namespace mb {
namespace {

using test::TempFolder;
using ::testing::UnorderedElementsAre;

// One row of the table below. A null expected stands for refusal, which the loop turns into an
// empty path before comparing.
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
        // A null pointer must not reach the path constructor, so a refused row becomes "", which
        // equals the empty path that resolve() returns on refusal.
        const std::filesystem::path expected = c.expected ? c.expected : "";
        EXPECT_EQ(roots.resolve(c.prefixed), expected) << c.prefixed;
    }
    EXPECT_EQ((FileRoots{"", "/u"}.resolve("res://a")), std::filesystem::path());
    EXPECT_EQ(roots.resolve(std::string_view("res://a\0/../..", 14)), std::filesystem::path());
}

TEST(FileRootsTest, UserDataFolderIsCreatedBelowTheXdgDataHome) {
    const TempFolder temp;
    const char* old = std::getenv("XDG_DATA_HOME");
    // A copy is needed because setenv may overwrite or free the text getenv pointed at. After
    // this, old serves only to tell whether the variable was set at all.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
    // The environment belongs to the whole process, so the result is only stored here and checked
    // once the variable is restored. A failing ASSERT returns at once and would otherwise leave
    // later tests with the changed value.
    const std::filesystem::path folder = user_data_folder("TestOrg", "TestApp");
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder_exists(folder));
    // A search with rfind from position 0 can match only at the start, so a result of 0 means the
    // folder's path begins with the temp folder's.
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
    // The listing covers one level, so "c" inside "b" is absent, and it includes hidden names but
    // not "." or "..". The order of entries is not part of the contract, hence the unordered
    // match.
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
    // Zeros at the start, middle and end show that the length comes from the data and not from a
    // terminator; the newline shows that no text translation takes place.
    const std::vector<std::uint8_t> bytes{0, 1, 0, 255, '\n', 0};
    ASSERT_TRUE(write_file(temp / "bin", bytes));
    EXPECT_EQ(read_file_bytes(temp / "bin"), bytes);
    ASSERT_TRUE(write_file(temp / "text", "héllo\n"));
    // The old text takes 7 bytes in UTF-8 and the new one 5, so without truncation the file would
    // read "shorto\n".
    ASSERT_TRUE(write_file(temp / "text", "short")) << "rewriting truncates";
    EXPECT_EQ(read_file_text(temp / "text"), "short");
    ASSERT_TRUE(write_file(temp / "empty", ""));
    // An empty file gives an empty string, which differs from the empty optional that a missing
    // file gives below.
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
    // A folder that can't be listed counts as having no names, so the callers' matchers fail with
    // a readable message instead of the test dereferencing an empty optional.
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
    // The first text is the longer one, so any of it surviving the second call would show up in
    // the comparison.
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
    // The target is a folder with something in it, which a file can't be renamed over. Its parent
    // is writable, so the temp file can be made and the failure comes only at the last step.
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
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // can raise the soft one again afterwards.
    small.rlim_cur = 1024;
    // Going over the limit raises SIGXFSZ, which ends the process by default. It has to be ignored
    // before the limit takes effect so that the write returns an error instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Of the 4096 bytes only the first 1024 fit, so some content may already be in the temp file
    // when the write fails. The result is checked after the limit and the handler are back, since
    // both apply to the whole process.
    const bool replaced = replace_file_atomic(temp_ / "save.json", std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(replaced);
    EXPECT_EQ(read_file_text(temp_ / "save.json"), "old content");
    EXPECT_THAT(names_in(temp_.path()), UnorderedElementsAre("save.json"));
}

}  // namespace
}  // namespace mb

namespace mb {
namespace {

// Writes through a root and a relative name: plain names only, and no link below the root is
// ever followed, whether it stands for a folder on the way or for the file itself.
class RootedWriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(make_folders(root_));
        ASSERT_TRUE(make_folders(elsewhere_));
        ASSERT_TRUE(write_file(elsewhere_ / "victim.txt", "victim"));
        // Both links lead out of the root: "pics" stands for a folder on the way, "save.json" for
        // the file itself. The tests look at their targets to see whether anything was written
        // through them.
        std::filesystem::create_directory_symlink(elsewhere_, root_ / "pics");
        std::filesystem::create_symlink(elsewhere_ / "victim.txt", root_ / "save.json");
    }
    std::vector<std::string> elsewhere_now() const {
        std::vector<std::string> names;
        for (const FolderEntry& e : list_folder(elsewhere_).value_or(std::vector<FolderEntry>{})) {
            names.push_back(e.name);
        }
        return names;
    }

    // Members are initialised in the order they are declared, so temp_ must stay ahead of the two
    // paths built from it.
    TempFolder temp_;
    const std::filesystem::path root_ = temp_ / "root";
    const std::filesystem::path elsewhere_ = temp_ / "elsewhere";
};

TEST_F(RootedWriteTest, PlainNamesAreWrittenBelowTheRoot) {
    ASSERT_TRUE(make_folders(root_, "a/b"));
    EXPECT_TRUE(make_folders(root_, "a/b")) << "an existing folder is fine";
    ASSERT_TRUE(write_file(root_, "a/b/c.txt", "c"));
    ASSERT_TRUE(replace_file_atomic(root_, "a/d.json", "d"));
    ASSERT_TRUE(replace_file_atomic(root_, "a/d.json", "new d"));
    EXPECT_EQ(read_file_text(root_ / "a/b/c.txt"), "c");
    EXPECT_EQ(read_file_text(root_ / "a/d.json"), "new d");
    EXPECT_FALSE(write_file(root_, "missing/e.txt", "e")) << "folders are not made on the way";
}

TEST_F(RootedWriteTest, NamesThatAreNotPlainAreRefused) {
    // Unlike FileRoots::resolve, these calls don't tidy a name up: "a/../x" would end below the
    // root and is refused all the same. The last name needs its length of 3, or it would stop at
    // the zero byte and become the plain name "a".
    const std::string names[] = {
        "",     "/abs", "../x", "a/../x", "a//x", "./x", "x/",
        "a\\x", "C:x",  "C:/x", "..",     ".",    "a/.", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        EXPECT_FALSE(make_folders(root_, name)) << name;
        EXPECT_FALSE(write_file(root_, name, "x")) << name;
        EXPECT_FALSE(replace_file_atomic(root_, name, "x")) << name;
    }
    // This is where "../x" would have landed, one level above the root.
    EXPECT_FALSE(path_exists(temp_ / "x"));
}

TEST_F(RootedWriteTest, LinksBelowTheRootAreNotFollowed) {
    EXPECT_FALSE(make_folders(root_, "pics/sub"));
    EXPECT_FALSE(write_file(root_, "pics/x.png", "through"));
    EXPECT_FALSE(replace_file_atomic(root_, "pics/x.png", "through"));
    EXPECT_FALSE(write_file(root_, "save.json", "over the victim"));
    EXPECT_FALSE(write_file(root_ / "save.json", "over the victim")) << "nor by a whole path";
    EXPECT_EQ(read_file_text(elsewhere_ / "victim.txt"), "victim");
    EXPECT_THAT(elsewhere_now(), UnorderedElementsAre("victim.txt"));

    // An atomic replacement puts a file where the link was; the link's target stays as it was.
    ASSERT_TRUE(replace_file_atomic(root_, "save.json", "saved"));
    // Reading alone can't tell the two outcomes apart, as a link would also show "saved" if its
    // target had been overwritten. is_symlink looks at the entry itself.
    EXPECT_FALSE(std::filesystem::is_symlink(root_ / "save.json"));
    EXPECT_EQ(read_file_text(root_ / "save.json"), "saved");
    EXPECT_EQ(read_file_text(elsewhere_ / "victim.txt"), "victim");
}

TEST_F(RootedWriteTest, PipesAndFoldersAreNotWrittenInto) {
    // Nobody opens this pipe for reading, so an ordinary blocking open for writing would hang the
    // test instead of failing.
    ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0644), 0);
    ASSERT_TRUE(make_folders(root_ / "folder"));
    EXPECT_FALSE(write_file(root_, "pipe", "would block without a reader"));
    EXPECT_FALSE(write_file(root_, "folder", "x"));
}

// What an interrupted save or unpack leaves behind goes at the next start; nothing else does.
TEST(StaleTempFilesTest, RemovesLeftoversOnly) {
    const TempFolder temp;
    const std::filesystem::path folder = temp / "user";
    ASSERT_TRUE(make_folders(folder));
    ASSERT_TRUE(make_folders(temp / "elsewhere"));
    ASSERT_TRUE(write_file(temp / "elsewhere/kept.txt", "kept"));
    // Both names follow the pattern that the clean-up looks for: a dot, a file name, ".tmp-" and
    // exactly six letters or digits.
    const char* leftovers[] = {".marbleton_save.json.tmp-Ab12Cd", ".account.json.tmp-000000"};
    for (const char* name : leftovers) ASSERT_TRUE(write_file(folder / name, "partial"));
    // The staging folder is made next to "ocean", inside the folder being cleaned, and gets a file
    // so that its removal has to deal with content.
    const std::filesystem::path staging = make_staging_folder(folder / "ocean");
    ASSERT_FALSE(staging.empty());
    ASSERT_TRUE(write_file(staging / "a.png", "unpacked"));
    // The link's own name matches the pattern, so the link must go while the folder it points to
    // keeps its file.
    std::filesystem::create_directory_symlink(temp / "elsewhere", folder / ".link.tmp-abcdef");
    // Near misses, such as no leading dot, five or seven characters after the dash, no name before
    // ".tmp-", an underscore among the six, or more text after them.
    const char* unrelated[] = {
        "marbleton_save.json", ".hidden",     "a.tmp-123456",  ".b.tmp-12345",
        ".c.tmp-1234567",      ".tmp-abcdef", ".d.tmp-abc_ef", ".e.json.tmp-AbCdEf.bak"};
    for (const char* name : unrelated) ASSERT_TRUE(write_file(folder / name, "mine"));

    // Four are the two files, the staging folder and the link. The folder counts once, whatever it
    // holds.
    EXPECT_EQ(remove_stale_temp_files(folder), 4u);
    std::vector<std::string> left;
    for (const FolderEntry& e : list_folder(folder).value_or(std::vector<FolderEntry>{})) {
        left.push_back(e.name);
    }
    EXPECT_THAT(left, ::testing::UnorderedElementsAreArray(unrelated));
    EXPECT_EQ(read_file_text(temp / "elsewhere/kept.txt"), "kept") << "links are not followed";
    EXPECT_EQ(remove_stale_temp_files(temp / "missing"), 0u);
}

// A save killed while writing (here by the file size limit's signal) leaves its temp file; the
// clean-up finds it by its name and the save file is still the old one.
TEST(StaleTempFilesTest, AKilledSaveLeavesAFileThatIsFound) {
    const TempFolder temp;
    ASSERT_TRUE(replace_file_atomic(temp / "save.json", "old content"));
    // The limits and the signal setting below are made in the child only, so the parent has
    // nothing to restore.
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit no_core{0, 0};
        const rlimit small{1024, 1024};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The default action has to be in force for the process to be killed. An ignored signal
        // would be inherited across the fork, and the save would then fail normally and remove its
        // own temp file.
        std::signal(SIGXFSZ, SIG_DFL);
        // The child is expected to die in this call. If it returns, the exit with 0 ends the child
        // without running the rest of the tests a second time, and the parent's WIFSIGNALED check
        // fails.
        replace_file_atomic(temp / "save.json", std::string(4096, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed while writing";

    std::vector<std::string> names;
    for (const FolderEntry& e : list_folder(temp.path()).value_or(std::vector<FolderEntry>{})) {
        names.push_back(e.name);
    }
    // The two are the old save and the one temp file the child left; is_temp_name must accept the
    // latter and not the former.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), is_temp_name), 1);
    EXPECT_EQ(remove_stale_temp_files(temp.path()), 1u);
    EXPECT_EQ(read_file_text(temp / "save.json"), "old content");
    EXPECT_EQ(list_folder(temp.path())->size(), 1u);
}

}  // namespace
}  // namespace mb
