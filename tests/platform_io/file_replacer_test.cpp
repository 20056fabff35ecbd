// Files replaced off the caller's thread: the content lands, in the order asked, each write's
// done runs on the caller's thread with whether it was written, and destruction still writes
// what was asked for.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/io/file_replacer.hpp"
#include "platform/io/files.hpp"
#include "tests/platform_io/io_temp_folder.hpp"

namespace mb {
namespace {

using test::TempFolder;

TEST(FileReplacer, WritesInOrderAndTellsTheCallersThreadWhetherEachWasWritten) {
    const TempFolder temp;
    const auto file = temp.path() / "save.json";
    const auto blocked = temp.path() / "folder";
    ASSERT_TRUE(make_folders(blocked));  // a folder where the file should be: cannot be replaced
    FileReplacer replacer;
    std::vector<std::string> told;
    const std::thread::id caller = std::this_thread::get_id();
    auto tell = [&](std::string what) {
        return [&, what](bool written) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            told.push_back(what + (written ? " written" : " failed"));
        };
    };
    replacer.replace(file, "first", tell("first"));
    replacer.replace(blocked, "lost", tell("blocked"));
    replacer.replace(file, "second", tell("second"));
    EXPECT_TRUE(replacer.busy());
    replacer.finish();
    EXPECT_FALSE(replacer.busy());
    EXPECT_EQ(told,
              (std::vector<std::string>{"first written", "blocked failed", "second written"}));
    EXPECT_EQ(read_file_text(file).value_or(""), "second");
    EXPECT_TRUE(folder_exists(blocked));

    replacer.poll();  // nothing left to tell
    EXPECT_EQ(told.size(), 3u);
}

TEST(FileReplacer, WritesWhatWasAskedForBeforeItGoes) {
    const TempFolder temp;
    const auto file = temp.path() / "save.json";
    bool told = false;
    {
        FileReplacer replacer;
        for (int i = 0; i < 20; ++i) replacer.replace(file, "save " + std::to_string(i));
        replacer.replace(file, "last", [&](bool) { told = true; });
    }
    EXPECT_EQ(read_file_text(file).value_or(""), "last");
    EXPECT_FALSE(told) << "its owner is going away: nothing is told";
}

}  // namespace
}  // namespace mb
