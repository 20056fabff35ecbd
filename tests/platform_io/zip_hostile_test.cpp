// Hostile archives: names that leave the target, links, bombs, lying sizes, too many entries,
// truncated files, and the inputs the fuzz target found. Whatever comes, nothing is written
// outside the target, memory stays bounded, and a refused archive leaves nothing installed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/files.hpp"
#include "platform/io/zip_reader.hpp"
#include "tests/platform_io/io_temp_folder.hpp"
#include "tests/platform_io/zip_test_archives.hpp"

namespace mb {
namespace {

namespace fs = std::filesystem;
using test::Member;
using test::write_zip;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Builds archives, opens them through ZipReader and checks both the report and what is on disk
// afterwards. The target lies two folders below a sandbox, so a name that climbs one or two levels
// lands where outside_target lists it. ZipLimitTest adds seed archives shared by its tests and
// runs the costly ones through run_in_child, which hands back an exit code and the memory added.
// An archive has to open successfully before it can be read, extracted or installed.
constexpr std::uint64_t kMiB = 1ull << 20;
// Far below what holding a 500 MiB entry would take, well above what the child adds (a few
// MiB, some 20 under AddressSanitizer).
constexpr long kBoundedAddedMemoryMib = 100;

// A target folder inside a sandbox folder, and what ends up in the sandbox.
class ZipHostileTest : public ::testing::Test {
  protected:
    fs::path sandbox() const { return temp_ / "sandbox"; }
    fs::path target() const { return sandbox() / "packs/ocean"; }
    // Everything in the sandbox that is not below the target.
    std::vector<std::string> outside_target() const {
        std::vector<std::string> outside;
        for (const std::string& path : test::everything_below(sandbox())) {
            // The closing slash matters: without it a sibling such as packs/ocean2/x would pass as
            // inside the target.
            if (!path.starts_with("packs/ocean/")) outside.push_back(path);
        }
        return outside;
    }
    IoResult<ZipExtractReport> extract(const std::vector<Member>& members) {
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function. The archive lies beside the sandbox, so it never shows up in outside_target.
        EXPECT_TRUE(write_zip(temp_ / "a.zip", members));
        IoResult<ZipReader> zip = ZipReader::open(temp_ / "a.zip");
        // A refusal at open is passed on as a failed extraction, so callers have one result to
        // check.
        if (!zip) return IoResult<ZipExtractReport>::failure(zip.error());
        return zip->extract_all(target());
    }
    // Only the sandbox is made here; the target is left to the extraction or to the test itself.
    void SetUp() override { ASSERT_TRUE(make_folders(sandbox())); }

    test::TempFolder temp_;
};

TEST_F(ZipHostileTest, NamesThatCouldLeaveTheTargetAreSkipped) {
    // Names are refused as written, not tidied up first: "sub/../in.txt" would end inside the
    // target, and "./c.txt" and "a//b.txt" are harmless once normalised, yet all three are
    // skipped.
    const std::vector<std::string> refused = {
        "../x.txt",      "/abs.txt", "C:\\x.txt", "C:/x.txt",    "C:x.txt",
        "a\\b.txt",      "a//b.txt", "./c.txt",   "dir/./d.txt", "sub/../../up.txt",
        "sub/../in.txt", "..",       "/",         "../",         "pics/../../../etc/",
    };
    // The good names show that refused entries do not fail the whole archive, and that missing
    // parent folders are made.
    std::vector<Member> members = {{"ok.txt", "ok"}, {"deep/er/ok.txt", "ok"}};
    for (const std::string& name : refused) members.push_back({name, "escape"});
    const IoResult<ZipExtractReport> report = extract(members);
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_THAT(report->written, ElementsAre("ok.txt", "deep/er/ok.txt"));
    EXPECT_THAT(report->skipped, ElementsAreArray(refused));
    EXPECT_THAT(outside_target(), IsEmpty());
    // Needed besides outside_target: where a backslash or colon is an ordinary character, such a
    // name would create a file inside the target.
    EXPECT_THAT(test::everything_below(target()),
                ::testing::UnorderedElementsAre("ok.txt", "deep/er/ok.txt"));
    // An absolute name would land beyond the sandbox, where outside_target cannot see it.
    EXPECT_FALSE(path_exists("/abs.txt"));
}

TEST_F(ZipHostileTest, LinksAlreadyInTheTargetAreNotFollowed) {
    const fs::path elsewhere = sandbox() / "elsewhere";
    ASSERT_TRUE(make_folders(elsewhere));
    ASSERT_TRUE(write_file(elsewhere / "victim.txt", "victim"));
    ASSERT_TRUE(make_folders(target() / "a"));
    fs::create_directory_symlink(elsewhere, target() / "pics");
    // The link sits below a real folder, so checking only the first part of a/b/c/x.png would miss
    // it.
    fs::create_directory_symlink(elsewhere, target() / "a/b");
    fs::create_symlink(elsewhere / "victim.txt", target() / "readme.txt");

    const IoResult<ZipExtractReport> report = extract({{"pics/x.png", "through"},
                                                       {"pics/", ""},
                                                       {"pics/new/", ""},
                                                       {"a/b/c/x.png", "through"},
                                                       {"readme.txt", "over the victim"},
                                                       {"ok.png", "ok"}});
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_THAT(report->written, ElementsAre("ok.png"));
    EXPECT_THAT(report->skipped,
                ElementsAre("pics/x.png", "pics/", "pics/new/", "a/b/c/x.png", "readme.txt"));
    EXPECT_THAT(test::everything_below(elsewhere), ElementsAre("victim.txt"));
    // Writing through the readme.txt link would change the contents but not the list of names, so
    // the text is compared too.
    EXPECT_EQ(read_file_text(elsewhere / "victim.txt"), "victim");
}

// Nor what is named below one, wherever the link stands in the archive.
TEST_F(ZipHostileTest, LinkEntriesAreNeverUnpacked) {
    // A third field of true makes the member a link, with its text as the link's destination.
    // "up/x.png" stands before the link "up" and "pics/x.png" after "pics", so skipping only what
    // follows a link would not be enough.
    const IoResult<ZipExtractReport> report =
        extract({{"up/x.png", "meant to go through the link"},
                 {"pics", (sandbox() / "elsewhere").string(), true},
                 {"pics/x.png", "meant to go through the link"},
                 {"pics/", ""},
                 {"up", "..", true},
                 {"pictures/kept.txt", "kept"}});
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_THAT(report->skipped, ElementsAre("up/x.png", "pics", "pics/x.png", "pics/", "up"));
    EXPECT_THAT(report->written, ElementsAre("pictures/kept.txt"));
    EXPECT_FALSE(fs::is_symlink(target() / "pics"));
    EXPECT_THAT(outside_target(), IsEmpty());
}

TEST_F(ZipHostileTest, TooManyEntriesIsRefusedAtOpen) {
    const ZipLimits limits;
    std::vector<Member> members;
    // The <= is deliberate: it makes max_entries + 1 members, the smallest count over the limit.
    for (std::uint64_t i = 0; i <= limits.max_entries; ++i) {
        members.push_back({"p" + std::to_string(i), ""});
    }
    ASSERT_TRUE(write_zip(temp_ / "many.zip", members));
    const IoResult<ZipReader> refused = ZipReader::open(temp_ / "many.zip");
    EXPECT_FALSE(refused.ok());
    EXPECT_THAT(refused.error(), ::testing::HasSubstr("entries"));
    // The same archive opens once the limit is raised by one, so the count alone caused the
    // refusal.
    EXPECT_TRUE(ZipReader::open(temp_ / "many.zip", {.max_entries = limits.max_entries + 1}).ok());
}

// The seed archives with a 2 GiB bomb: each case goes over one limit, in a child process so
// that its peak memory can be read. The refused archive must leave nothing in the sandbox.
class ZipLimitTest : public ZipHostileTest {
  protected:
    // Made once: the seed set is the same for every test of the suite.
    static void SetUpTestSuite() {
        seeds_ = std::make_unique<test::TempFolder>();
        ASSERT_TRUE(test::make_seed_archives(seeds_->path(), 2048));
    }
    // Removes the seed folder when the suite ends instead of leaving it to the destruction of
    // statics at exit.
    static void TearDownTestSuite() { seeds_.reset(); }
    static fs::path seed(const char* name) { return seeds_->path() / name; }

    static inline std::unique_ptr<test::TempFolder> seeds_;
};

struct LimitCase {
    const char* archive;
    ZipLimits limits;
    const char* why;
};

TEST_F(ZipLimitTest, AnArchiveOverALimitIsNotInstalled) {
    const LimitCase cases[] = {
        {"bomb.zip", {}, "2 MB that inflate to 2 GiB, stated truly"},
        {"hidden_bomb.zip", {}, "the same bomb stating 1 KiB: caught while inflating"},
        {"claims.zip", {}, "114 bytes stating 500 MiB"},
        {"liars.zip",
         {.max_entry_bytes = 2 * kMiB, .max_total_bytes = 3 * kMiB},
         "entries that each inflate to more than they state: damaged, yet counted in all"},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.archive);
        SCOPED_TRACE(c.why);
        // The exit code tells the outcomes apart: 2 means refused at open, 1 installed after all,
        // 0 opened and then refused by install. Only 0 passes, so a refusal at the wrong stage
        // fails the test.
        const test::ChildRun run = test::run_in_child([&] {
            IoResult<ZipReader> zip = ZipReader::open(seed(c.archive), c.limits);
            if (!zip) return 2;
            return zip->install(target()).ok() ? 1 : 0;
        });
        EXPECT_EQ(run.exit_code, 0) << "opened, then refused";
        EXPECT_LT(run.added_memory_mib, kBoundedAddedMemoryMib);
        EXPECT_THAT(test::everything_below(sandbox()), IsEmpty());
        // The list of everything below names files, so an empty leftover folder would escape it;
        // packs is therefore listed directly. The fallback covers a packs folder that was never
        // created.
        EXPECT_THAT(list_folder(sandbox() / "packs").value_or(std::vector<FolderEntry>{}),
                    IsEmpty())
            << "no staging folder left";
    }
}

TEST_F(ZipLimitTest, ExtractingStopsAtTheLimitAndRemovesThePartialFile) {
    // The entry states only 1 KiB, so it passes a check of stated sizes against these 1 MiB
    // limits; the stop has to come from counting bytes while inflating.
    IoResult<ZipReader> zip = ZipReader::open(seed("hidden_bomb.zip"),
                                              {.max_entry_bytes = kMiB, .max_total_bytes = kMiB});
    ASSERT_TRUE(zip.ok()) << zip.error();
    const IoResult<ZipExtractReport> report = zip->extract_all(target());
    EXPECT_FALSE(report.ok());
    // The error names the entry at fault.
    EXPECT_THAT(report.error(), ::testing::HasSubstr("zeros0.bin"));
    EXPECT_THAT(test::everything_below(target()), IsEmpty());

    // Reading into memory must enforce the limit as well, not only writing to disk.
    const auto bytes = zip->read(std::size_t{0});
    EXPECT_FALSE(bytes.ok());
    EXPECT_THAT(bytes.error(), ::testing::HasSubstr("more than"));
}

TEST_F(ZipLimitTest, StatedSizesAreNeverReserved) {
    // Both limits lie above the 500 MiB claim, so the entry cannot be refused for its stated size
    // and the reader has to try it.
    const ZipLimits generous{.max_entry_bytes = 1024 * kMiB, .max_total_bytes = 1024 * kMiB};
    const test::ChildRun run = test::run_in_child([&] {
        IoResult<ZipReader> zip = ZipReader::open(seed("claims.zip"), generous);
        // Also checks that the false size is reported as stated; otherwise the memory check below
        // would prove nothing.
        if (!zip || zip->entries().at(0).size != 500 * kMiB) return 2;
        const IoResult<ZipExtractReport> report = zip->extract_all(target());
        // A damaged entry is skipped in a successful report, whereas going over a limit fails the
        // extraction.
        const bool damaged = report && report->skipped.size() == 1;
        return !zip->read(std::size_t{0}).ok() && damaged ? 0 : 1;
    });
    EXPECT_EQ(run.exit_code, 0) << "read as a damaged entry";
    // Allocating the stated 500 MiB up front would go well past this bound.
    EXPECT_LT(run.added_memory_mib, kBoundedAddedMemoryMib);
    EXPECT_THAT(test::everything_below(target()), IsEmpty());
}

// Every seed, every input the fuzz target ever found, and a sound pack cut at many lengths:
// an error or a report, never a crash, and nothing outside the target.
TEST_F(ZipLimitTest, AnyArchiveStaysInsideItsTarget) {
    std::vector<fs::path> archives;
    for (const char* folder : {"", MARBLETON_FIXTURE_DIR "/fuzz_found/zip"}) {
        // An empty name selects the seed folder, whose path is known only at run time.
        const fs::path from = *folder ? fs::path(folder) : seeds_->path();
        for (const FolderEntry& entry : list_folder(from).value_or(std::vector<FolderEntry>{})) {
            if (!entry.is_folder) archives.push_back(from / entry.name);
        }
    }
    const std::vector<std::uint8_t> pack = read_file_bytes(seed("pack.zip")).value();
    // Cuts of 0, 7, 14 bytes and so on, each shorter than the whole pack, so the end of the file
    // is missing every time.
    for (std::size_t size = 0; size < pack.size(); size += 7) {
        archives.push_back(temp_ / ("cut" + std::to_string(size) + ".zip"));
        ASSERT_TRUE(write_file(archives.back(), std::span(pack.data(), size)));
    }
    // Small limits keep the bombs cheap enough to run in this process, without a child.
    const ZipLimits small{.max_entries = 64, .max_entry_bytes = kMiB, .max_total_bytes = 2 * kMiB};
    for (const fs::path& archive : archives) {
        SCOPED_TRACE(archive.filename().string());
        IoResult<ZipReader> zip = ZipReader::open(archive, small);
        if (!zip) {
            EXPECT_FALSE(zip.error().empty());
            continue;
        }
        // The results are ignored on purpose: a read may fail, but it must return.
        for (std::size_t i = 0; i < zip->entries().size(); ++i) zip->read(i);
        const IoResult<ZipExtractReport> report = zip->install(target());
        EXPECT_TRUE(report.ok() || !report.error().empty());
        EXPECT_THAT(outside_target(), IsEmpty());
        // The next archive must start without a target, or leftovers from this one would be mixed
        // into its result.
        ASSERT_TRUE(remove_tree(target()));
    }
}

TEST_F(ZipHostileTest, InstallReplacesAnOldFolderWholeOrNotAtAll) {
    // b.png exists only in v1, so its absence at the end shows that install replaces the folder
    // rather than merging into it.
    ASSERT_TRUE(write_zip(temp_ / "v1.zip", {{"a.png", "1"}, {"b.png", "1"}}));
    ASSERT_TRUE(write_zip(temp_ / "v2.zip", {{"a.png", "2"}, {"c/d.png", "2"}}));
    // The two entries make 101 bytes against the limit of 50 set below. a.png would fit by itself,
    // so an install that wrote straight into the target could already have overwritten it.
    ASSERT_TRUE(write_zip(temp_ / "big.zip", {{"a.png", "3"}, {"e.png", std::string(100, 'x')}}));
    for (const char* archive : {"v1.zip", "v2.zip"}) {
        IoResult<ZipReader> zip = ZipReader::open(temp_ / archive);
        ASSERT_TRUE(zip.ok()) << zip.error();
        ASSERT_TRUE(zip->install(target()).ok()) << archive;
    }
    IoResult<ZipReader> big = ZipReader::open(temp_ / "big.zip", {.max_total_bytes = 50});
    // Going over the total does not stop the archive from opening; the refusal comes from install.
    ASSERT_TRUE(big.ok()) << big.error();
    EXPECT_FALSE(big->install(target()).ok());

    // Listing the whole sandbox also shows that the failed install left no files of its own beside
    // the target.
    EXPECT_THAT(test::everything_below(sandbox()),
                ::testing::UnorderedElementsAre("packs/ocean/a.png", "packs/ocean/c/d.png"));
    // Still v2's text: neither "1" from the first install nor "3" from the refused one.
    EXPECT_EQ(read_file_text(target() / "a.png"), "2");
}

}  // namespace
}  // namespace mb
