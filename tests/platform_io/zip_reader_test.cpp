// ZIP reading on archives that the tests build with libzip's writing side: listing, reading,
// unpacking, broken archives and entry names that try to leave the target folder. Hostile
// archives have their own tests.

#include "platform/io/zip_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/io/files.hpp"
#include "tests/platform_io/io_temp_folder.hpp"
#include "tests/platform_io/zip_test_archives.hpp"

namespace mb {
namespace {

using test::Member;
using test::write_zip;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Built from the iterator range, so zero bytes survive and the result can be compared with content
// that holds one.
std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class ZipReaderTest : public ::testing::Test {
  protected:
    test::TempFolder temp_;
    // The order is part of the tests: entries are checked by index 0, 1 and 2, and pack_[2]
    // supplies the expected text. The explicit length 10 keeps the zero byte in readme.txt; from
    // the bare literal the string would end after "two".
    const std::vector<Member> pack_{
        {"images/", ""},
        {"images/a.png", "picture bytes"},
        {"readme.txt", std::string("two\0lines\n", 10)},
    };
};

TEST_F(ZipReaderTest, ListsAndReadsEntries) {
    ASSERT_TRUE(write_zip(temp_ / "pack.zip", pack_));
    IoResult<ZipReader> zip = ZipReader::open(temp_ / "pack.zip");
    ASSERT_TRUE(zip.ok()) << zip.error();
    const auto& entries = zip->entries();
    // An assertion rather than an expectation, because the lines below index the list and must not
    // run on a shorter one.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "images/");
    EXPECT_TRUE(entries[0].is_folder);
    EXPECT_EQ(entries[1].name, "images/a.png");
    EXPECT_EQ(entries[1].size, 13u);
    EXPECT_FALSE(entries[1].is_folder);
    EXPECT_EQ(entries[2].size, 10u);

    const auto by_name = zip->read("readme.txt");
    ASSERT_TRUE(by_name.ok()) << by_name.error();
    EXPECT_EQ(text_of(by_name.value()), pack_[2].content);
    // The typed index selects reading by position. A bare 0, as for the folder below, is also a
    // null pointer constant and could match a parameter that takes a name.
    const auto by_index = zip->read(std::size_t{1});
    ASSERT_TRUE(by_index.ok()) << by_index.error();
    EXPECT_EQ(text_of(by_index.value()), "picture bytes");
    EXPECT_TRUE(zip->read(std::size_t{0}).ok()) << "a folder reads as empty";

    EXPECT_FALSE(zip->read("nothing").ok());
    // Three entries have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(zip->read(std::size_t{3}).ok());
}

TEST_F(ZipReaderTest, BrokenArchivesAreErrors) {
    ASSERT_TRUE(write_zip(temp_ / "good.zip", pack_));
    const std::vector<std::uint8_t> good = read_file_bytes(temp_ / "good.zip").value();
    // A ZIP file keeps its central directory at the end, so the first half has entry data but no
    // list of entries.
    ASSERT_TRUE(write_file(temp_ / "half.zip", std::span(good.data(), good.size() / 2)));
    // Begins with the signature of a local file header, so looking at the first four bytes alone
    // would not reject it.
    ASSERT_TRUE(write_file(temp_ / "text.zip", "PK\x03\x04 but nothing of a zip after that"));
    ASSERT_TRUE(write_file(temp_ / "empty.zip", ""));

    // No step above writes missing.zip; it covers a path that cannot be opened. Each failure must
    // also carry a message.
    for (const char* name : {"half.zip", "text.zip", "empty.zip", "missing.zip"}) {
        const IoResult<ZipReader> zip = ZipReader::open(temp_ / name);
        EXPECT_FALSE(zip.ok()) << name;
        EXPECT_FALSE(zip.error().empty()) << name;
    }
}

TEST_F(ZipReaderTest, DamagedEntryDataIsAnError) {
    ASSERT_TRUE(write_zip(temp_ / "pack.zip", pack_));
    std::vector<std::uint8_t> bytes = read_file_bytes(temp_ / "pack.zip").value();
    const std::string needle = "picture bytes";
    // The search finds the text only because write_zip stores entries uncompressed.
    const auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    ASSERT_NE(at, bytes.end());
    *at ^= 0x20;  // the checksum no longer matches
    // One byte changed and the length did not, so the directory and its offsets still fit. That is
    // why opening succeeds below and only reading images/a.png fails.
    ASSERT_TRUE(write_file(temp_ / "pack.zip", bytes));

    IoResult<ZipReader> zip = ZipReader::open(temp_ / "pack.zip");
    ASSERT_TRUE(zip.ok()) << zip.error();
    EXPECT_FALSE(zip->read("images/a.png").ok());
    EXPECT_TRUE(zip->read("readme.txt").ok());
}

TEST_F(ZipReaderTest, ExtractsInsideTheTargetOnly) {
    std::vector<Member> members = pack_;
    members.push_back({"../escaped.txt", "out"});
    members.push_back({"/absolute.txt", "out"});
    members.push_back({"deep/../../escaped2.txt", "out"});
    members.push_back({"sub/../inside.txt", "in"});
    members.push_back({"./", ""});
    ASSERT_TRUE(write_zip(temp_ / "pack.zip", members));
    IoResult<ZipReader> zip = ZipReader::open(temp_ / "pack.zip");
    ASSERT_TRUE(zip.ok()) << zip.error();

    // The test creates neither of these two folders, so extract_all has to make them.
    const auto target = temp_ / "server_packs/ocean";
    const IoResult<ZipExtractReport> report = zip->extract_all(target);
    ASSERT_TRUE(report.ok()) << report.error();
    // The order is that of the archive. The folder entry "images/" appears in neither list, as
    // written names files only.
    EXPECT_THAT(report->written, ElementsAre("images/a.png", "readme.txt"));
    // ".." is refused even where it would stay inside: a sound pack never needs it.
    EXPECT_THAT(report->skipped, ElementsAre("../escaped.txt", "/absolute.txt",
                                             "deep/../../escaped2.txt", "sub/../inside.txt", "./"));

    EXPECT_EQ(read_file_text(target / "images/a.png"), "picture bytes");
    EXPECT_EQ(read_file_text(target / "readme.txt"), pack_[2].content);
    EXPECT_FALSE(path_exists(target / "inside.txt"));
    EXPECT_FALSE(path_exists(temp_ / "server_packs/escaped.txt"));
    EXPECT_FALSE(path_exists(temp_ / "escaped2.txt"));
    EXPECT_FALSE(path_exists("/absolute.txt"));
}

TEST_F(ZipReaderTest, UnwritableEntriesAreSkippedAndTheRestUnpacked) {
    // The order matters: "images" is unpacked first as a file, so images/a.png then has no folder
    // to go into. b.png comes last to show that unpacking goes on after a skipped entry.
    ASSERT_TRUE(write_zip(
        temp_ / "pack.zip",
        {{"images", "a file where a folder is wanted"}, {"images/a.png", "x"}, {"b.png", "y"}}));
    IoResult<ZipReader> zip = ZipReader::open(temp_ / "pack.zip");
    ASSERT_TRUE(zip.ok()) << zip.error();
    const IoResult<ZipExtractReport> report = zip->extract_all(temp_ / "out");
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_THAT(report->written, ElementsAre("images", "b.png"));
    EXPECT_THAT(report->skipped, ElementsAre("images/a.png"));

    // A plain file stands where a parent folder is needed. When the target itself cannot be made
    // the whole call fails, unlike a single entry that is merely listed as skipped.
    ASSERT_TRUE(write_file(temp_ / "blocked", "a file"));
    EXPECT_FALSE(zip->extract_all(temp_ / "blocked/out").ok());
}

}  // namespace
}  // namespace mb
