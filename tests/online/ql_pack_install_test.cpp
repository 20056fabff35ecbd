// Installing downloaded pack archives in a running game. A sound archive becomes an active pack
// whose pictures reach the registry, the level and the Packs screen. Hostile and broken
// archives, made here with libzip and the archive seed script, write nothing outside the pack
// folder; those over a cap or damaged install nothing and are reported by a toast, and the game
// plays on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/files.hpp"
#include "tests/online/ql_scripted_server.hpp"
#include "tests/platform_io/zip_test_archives.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

namespace fs = std::filesystem;
using mb::test::everything_below;
using mb::test::Member;
using mb::test::write_zip;
using testing::GameHarness;
using testing::HarnessOptions;
using testing::TempFolder;

constexpr const char* kOceanPicture = "user://server_packs/ocean/images/a.png";

std::string png_bytes(const fs::path& scratch) {
    testing::write_picture(scratch / "picture.png");
    const auto bytes = mb::read_file_bytes(scratch / "picture.png").value();
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> archive_bytes(const fs::path& file) {
    return mb::read_file_bytes(file).value_or(std::vector<std::uint8_t>{});
}

// An archive installed as a download's answer would be: unpacked off the frame, the frames
// going on, until the request slot is free again.
void install(GameHarness& h, const std::string& slug, const std::vector<std::uint8_t>& bytes) {
    h.game()._ql_install_pack_zip(slug, bytes);
    EXPECT_TRUE(testing::run_until(h, [&] {
        return !h.platform().background().busy() && h.game().ql_pending_request.empty();
    }));
}

class PackInstall : public ::testing::Test {
  protected:
    PackInstall() {
        testing::write_picture(resources_.path() / "image_packs/default/sky.png");
        png_ = png_bytes(scratch_.path());
    }

    std::unique_ptr<GameHarness> start_game() {
        HarnessOptions options;
        options.resource_dir = resources_.path();
        return std::make_unique<GameHarness>(options);
    }

    std::vector<std::uint8_t> zip_of(const std::vector<Member>& members) {
        const fs::path file = scratch_.path() / "made.zip";
        EXPECT_TRUE(write_zip(file, members));
        return archive_bytes(file);
    }

    // Every file of the per-user folder but the pack's own, its kept archive and the save file.
    static std::vector<std::string> outside_pack(const GameHarness& h) {
        std::vector<std::string> outside;
        for (const std::string& path : everything_below(h.user_dir())) {
            if (!path.starts_with("server_packs/ocean/") && path != "downloads/ocean.zip" &&
                path != "marbleton_save.json") {
                outside.push_back(path);
            }
        }
        return outside;
    }

    TempFolder resources_;
    TempFolder scratch_;
    TempFolder elsewhere_;  // where hostile names and links point
    std::string png_;
};

TEST_F(PackInstall, ASoundArchiveBecomesAnActivePackWithItsPictures) {
    auto h = start_game();
    Main& g = h->game();
    const auto bytes = zip_of({{"images/", ""}, {"images/a.png", png_}, {"../b.png", png_}});
    install(*h, "ocean", bytes);

    EXPECT_EQ(everything_below(h->user_dir() / "server_packs"),
              std::vector<std::string>{"ocean/images/a.png"});
    EXPECT_FALSE(fs::exists(h->user_dir() / "b.png"));
    EXPECT_EQ(archive_bytes(h->user_dir() / "downloads/ocean.zip"), bytes);
    EXPECT_EQ(g.message_label->text, "Downloaded pack: Ocean");

    ASSERT_NE(g._get_pack("ocean"), nullptr);
    EXPECT_EQ(g._get_pack("ocean")->image_paths, std::vector<std::string>{kOceanPicture});
    EXPECT_TRUE(g._get_pack("ocean")->active);
    EXPECT_EQ(g.saved_active_pack_ids, std::vector<std::string>{"ocean"});
    // The list held only the new pack, so the default pack is off until the player turns it on.
    EXPECT_EQ(g.background_image_paths, std::vector<std::string>{kOceanPicture});
    EXPECT_EQ(g.current_level_image_path, kOceanPicture);
    EXPECT_NE(g._load_texture_compat(kOceanPicture), nullptr);
    const auto saved = mb::load_json_file(h->user_dir() / "marbleton_save.json");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["active_pack_ids"], mb::Json::array({"ocean"}));

    h->press(h->find_button("Packs"));
    h->step_frame();
    const auto& rows = g.content_menu_vbox->children();
    ASSERT_EQ(rows.size(), 3u);
    const auto label = [&](std::size_t row) {
        return static_cast<mb::Label*>(rows[row]->children()[0].get())->text;
    };
    EXPECT_EQ(label(1), "Default Pack\n1 images \u2022 Inactive");
    EXPECT_EQ(label(2), "Ocean\n1 images \u2022 Active");
}

// Names that could leave the pack folder are skipped and the rest is installed.
TEST_F(PackInstall, NamesAndLinksThatLeaveThePackFolderAreSkipped) {
    const std::string away = (elsewhere_.path() / "away.png").string();
    const struct {
        const char* what;
        std::vector<Member> members;
    } cases[] = {
        {"climbing names",
         {{"images/", ""},
          {"images/a.png", png_},
          {"../b.png", png_},
          {"images/../../c.png", png_},
          {"../../" + away.substr(1), png_}}},
        {"absolute name", {{away, png_}, {"images/a.png", png_}}},
        {"backslash and drive names",
         {{"..\\b.png", png_},
          {"images\\b.png", png_},
          {"C:\\b.png", png_},
          {"C:b.png", png_},
          {"C:/b.png", png_},
          {"images/a.png", png_}}},
        {"link out of the folder",
         {{"pics", elsewhere_.path().string(), true},
          {"pics/away.png", png_},
          {"images/a.png", png_}}},
        {"link to the parent",
         {{"up", "..", true}, {"up/ocean/x.png", png_}, {"images/a.png", png_}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = start_game();
        const auto before = outside_pack(*h);
        install(*h, "ocean", zip_of(c.members));
        EXPECT_EQ(outside_pack(*h), before);
        EXPECT_TRUE(everything_below(elsewhere_.path()).empty());
        const auto installed = everything_below(h->user_dir() / "server_packs/ocean");
        EXPECT_EQ(installed, std::vector<std::string>{"images/a.png"});
        EXPECT_EQ(h->game().message_label->text, "Downloaded pack: Ocean");
    }
}

// Over a cap or damaged: nothing of the archive is installed, a pack installed before stays as
// it was, the player is told, and the game plays on.
TEST_F(PackInstall, ArchivesOverACapOrDamagedInstallNothing) {
    const fs::path seeds = scratch_.path() / "seeds";
    ASSERT_TRUE(mb::test::make_seed_archives(seeds, 100));  // the bomb: 100 MiB of zeros
    std::vector<Member> crowd;
    for (int i = 0; i <= 4096; ++i) crowd.push_back({"p" + std::to_string(i) + ".png", "x"});
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* toast;
    } cases[] = {
        {"bomb", archive_bytes(seeds / "bomb.zip"), "Could not unpack downloaded pack."},
        {"bomb stating a small size", archive_bytes(seeds / "hidden_bomb.zip"),
         "Could not unpack downloaded pack."},
        {"truncated", archive_bytes(seeds / "truncated.zip"), "Could not open downloaded pack."},
        {"over the entry count", zip_of(crowd), "Could not open downloaded pack."},
        {"not an archive", {'P', 'K', 3, 4, '!'}, "Could not open downloaded pack."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        for (const bool installed_before : {false, true}) {
            auto h = start_game();
            Main& g = h->game();
            if (installed_before) {
                testing::write_picture(h->user_dir() / "server_packs/ocean/old.png");
                g._scan_background_images();
            }
            const auto before_packs = everything_below(h->user_dir() / "server_packs");
            const auto saved_ids = g.saved_active_pack_ids;
            install(*h, "ocean", c.bytes);
            EXPECT_EQ(g.message_label->text, c.toast);
            EXPECT_TRUE(everything_below(h->user_dir() / "downloads").empty())
                << "what fails is removed";
            EXPECT_EQ(everything_below(h->user_dir() / "server_packs"), before_packs);
            EXPECT_EQ(g.saved_active_pack_ids, saved_ids);
            EXPECT_EQ(g._get_pack("ocean") != nullptr, installed_before);

            const int placed = g._placed_count();
            g._place_brick_at_ghost(g._next_unplaced_ghost(), true);
            h->step_frame();
            EXPECT_EQ(g._placed_count(), placed + 1);
        }
    }
}

TEST_F(PackInstall, NothingHappensForABadSlugOrAnEmptyBodyAndAFolderInTheWay) {
    auto h = start_game();
    Main& g = h->game();
    const auto bytes = zip_of({{"a.png", png_}});
    const std::string toast = g.message_label->text;
    for (const char* slug : {"", "../ocean", "a/b", ".hidden", "a\\b", ".."}) {
        install(*h, slug, bytes);
        EXPECT_EQ(g.message_label->text, toast) << slug;
    }
    install(*h, "ocean", {});
    EXPECT_EQ(g.message_label->text, toast);
    EXPECT_FALSE(fs::exists(h->user_dir() / "downloads"));
    EXPECT_FALSE(fs::exists(h->user_dir() / "server_packs"));

    testing::write_text(h->user_dir() / "downloads", "a file where the folder goes");
    install(*h, "ocean", bytes);
    EXPECT_EQ(g.message_label->text, "Could not save pack zip.");
    EXPECT_EQ(g._get_pack("ocean"), nullptr);

    // A slug is cleaned like every pack id.
    fs::remove(h->user_dir() / "downloads");
    install(*h, " Starter Ocean ", bytes);
    EXPECT_TRUE(fs::exists(h->user_dir() / "server_packs/starter-ocean/a.png"));
    EXPECT_EQ(g.message_label->text, "Downloaded pack: Starter Ocean");
}

}  // namespace
}  // namespace marbleton
