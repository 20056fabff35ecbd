// The Gallery never waits for a decode: it opens with its rows laid out and a placeholder in
// each thumbnail the cache does not have yet, and the pictures arrive on later frames, each
// decoded once. Leaving the menu before they arrive frees nothing twice and keeps nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/packs/gallery_rows.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

using testing::finish_gallery_thumbnails;
using testing::gallery_pictures;

constexpr int kSaved = 6;

std::uint8_t red_of(const mb::TexturePtr& texture) {
    return texture && !texture->image().empty() ? texture->image().pixel(0, 0)[0] : 0;
}

std::uint8_t red_for(int index) {
    return static_cast<std::uint8_t>(100 + 10 * index);
}

const mb::Control* placeholder_of(const mb::TextureRect* picture) {
    return picture->parent()->find_child("GalleryPlaceholder");
}

class GalleryLoading : public ::testing::Test {
  protected:
    GalleryLoading() {
        // The level's own picture sorts first; the saved ones are other pictures.
        testing::write_picture(file("a_level.png"), 40, 600, 300);
        for (int i = 0; i < kSaved; ++i) write_saved(i, red_for(i));
    }
    std::filesystem::path file(const std::string& name) const {
        return resources.path() / "image_packs" / "default" / name;
    }
    static std::string saved_name(int index) { return "saved_" + std::to_string(index) + ".png"; }
    static std::string saved_path(int index) {
        return "res://image_packs/default/" + saved_name(index);
    }
    void write_saved(int index, std::uint8_t red) const {
        testing::write_picture(file(saved_name(index)), red, 600, 300);
    }
    testing::HarnessOptions options(glm::ivec2 size = {540, 960}) const {
        testing::HarnessOptions o;
        o.resource_dir = resources.path();
        o.size = size;
        return o;
    }
    static void save_all(Main& g) {
        g.saved_gallery_paths.clear();
        for (int i = 0; i < kSaved; ++i) g.saved_gallery_paths.push_back(saved_path(i));
    }
    static std::uint64_t decodes(Main& g) { return g.picture_cache.stats().decodes; }
    static void expect_every_picture(const Main& g) {
        const std::vector<mb::TextureRect*> pictures = gallery_pictures(g);
        ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kSaved));
        for (int i = 0; i < kSaved; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(red_of(pictures[i]->texture), red_for(i));
            const mb::Control* placeholder = placeholder_of(pictures[i]);
            EXPECT_TRUE(!placeholder || !placeholder->visible);
        }
    }

    testing::TempFolder resources;
};

TEST_F(GalleryLoading, OpensWithPlaceholdersAndEveryRowGetsItsPictureOnce) {
    testing::GameHarness h(options());
    Main& g = h.game();
    save_all(g);
    h.finish_pictures();
    ASSERT_EQ(decodes(g), 1u);  // the level's picture

    // No frame has run yet: nothing decoded can have been handed over.
    g._on_gallery_pressed();
    const std::vector<mb::TextureRect*> pictures = gallery_pictures(g);
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kSaved));
    for (const mb::TextureRect* picture : pictures) {
        EXPECT_FALSE(picture->texture);
        ASSERT_TRUE(placeholder_of(picture));
        EXPECT_TRUE(placeholder_of(picture)->visible);
    }
    EXPECT_EQ(decodes(g), 1u);

    finish_gallery_thumbnails(h);
    expect_every_picture(g);
    EXPECT_EQ(decodes(g), 1u + kSaved);

    // A second opening has every picture at once, with no placeholder and no decode.
    g._close_content_menu();
    g._on_gallery_pressed();
    EXPECT_TRUE(g.gallery_pending_thumbnails.empty());
    expect_every_picture(g);
    for (const mb::TextureRect* picture : gallery_pictures(g)) {
        EXPECT_FALSE(placeholder_of(picture));
    }
    EXPECT_EQ(decodes(g), 1u + kSaved);
}

// The rows are built again while their decodes are under way: the new rows wait for the same
// decodes rather than starting others.
TEST_F(GalleryLoading, RowsBuiltAgainMidLoadShareTheDecodesUnderWay) {
    testing::GameHarness h(options());
    Main& g = h.game();
    save_all(g);
    g._on_gallery_pressed();
    g._show_gallery_menu();
    finish_gallery_thumbnails(h);
    expect_every_picture(g);
    EXPECT_EQ(decodes(g), 1u + kSaved);
}

TEST_F(GalleryLoading, AChangedFileIsDecodedAgainForItsRow) {
    testing::GameHarness h(options());
    Main& g = h.game();
    save_all(g);
    g._on_gallery_pressed();
    finish_gallery_thumbnails(h);
    g._close_content_menu();

    const auto before = std::filesystem::last_write_time(file(saved_name(2)));
    write_saved(2, 7);
    std::filesystem::last_write_time(file(saved_name(2)), before + std::chrono::seconds(2));
    g._on_gallery_pressed();
    ASSERT_EQ(g.gallery_pending_thumbnails.size(), 1u);
    finish_gallery_thumbnails(h);
    EXPECT_EQ(red_of(gallery_pictures(g).at(2)->texture), 7);
    EXPECT_EQ(red_of(gallery_pictures(g).at(3)->texture), red_for(3));
    EXPECT_EQ(decodes(g), 2u + kSaved);
}

struct Leaving {
    const char* how;
    std::function<void(testing::GameHarness&)> leave;
};

// However the menu goes before its pictures arrive, the decodes left finish or are skipped,
// no row is touched after it is freed, and the cache keeps nothing of them.
TEST_F(GalleryLoading, LeavingMidLoadKeepsNothingAndReopensWhole) {
    const Leaving ways[] = {
        {"Close", [](testing::GameHarness& h) { h.press(h.find_named("ContentMenuClose")); }},
        {"another screen in the menu",
         [](testing::GameHarness& h) {
             h.game()._show_settings_menu();
             h.step_frame();  // the gallery's rows are freed
         }},
        {"Remove every row",
         [](testing::GameHarness& h) {
             for (int i = 0; i < kSaved; ++i) h.game()._on_remove_gallery_image(saved_path(i));
             h.step_frame();
         }},
    };
    for (const Leaving& way : ways) {
        SCOPED_TRACE(way.how);
        testing::GameHarness h(options());
        Main& g = h.game();
        save_all(g);
        g._on_gallery_pressed();
        way.leave(h);
        EXPECT_TRUE(g.gallery_pending_thumbnails.empty());
        finish_gallery_thumbnails(h);
        EXPECT_LE(decodes(g), 1u + kSaved);
        // Only the level's picture is held.
        EXPECT_EQ(g.picture_cache.stats().held_pictures, 1u);
        for (const mb::TextureRect* picture : gallery_pictures(g)) EXPECT_FALSE(picture->texture);

        g._close_content_menu();
        save_all(g);
        g._on_gallery_pressed();
        finish_gallery_thumbnails(h);
        expect_every_picture(g);
    }
}

bool rows_stand_under_their_labels(const Main& g) {
    return g.content_menu_vbox->find_child("GalleryEntry", false) != nullptr;
}

TEST_F(GalleryLoading, RowsFollowTheWindowWhileTheMenuIsOpen) {
    testing::GameHarness h(options({360, 640}));
    Main& g = h.game();
    save_all(g);
    g._on_gallery_pressed();
    finish_gallery_thumbnails(h);
    EXPECT_TRUE(rows_stand_under_their_labels(g));

    auto& window = dynamic_cast<mb::HeadlessBackend&>(h.platform().backend());
    for (const auto& [size, narrow] :
         {std::pair{glm::ivec2{1280, 720}, false}, std::pair{glm::ivec2{360, 640}, true}}) {
        SCOPED_TRACE(size.x);
        window.resize(size);
        h.step_frame();
        h.step_frame();
        EXPECT_EQ(rows_stand_under_their_labels(g), narrow);
        finish_gallery_thumbnails(h);
        expect_every_picture(g);
        // The same rows as a menu opened at this size.
        const std::size_t rows = g.content_menu_vbox->children().size();
        g._on_gallery_pressed();
        h.step_frame();
        EXPECT_EQ(rows_stand_under_their_labels(g), narrow);
        EXPECT_EQ(g.content_menu_vbox->children().size(), rows);
    }
}

}  // namespace
}  // namespace marbleton
