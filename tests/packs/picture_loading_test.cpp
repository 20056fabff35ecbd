// Pictures decoded once while their files are unchanged, along the paths a player takes: the
// level start, the reveal, the preview, a repeat visit and the Gallery, whose thumbnails are
// decoded at the size they are shown and let go of when the menu closes.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "packs/picture_textures.hpp"
#include "tests/packs/gallery_rows.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

constexpr const char* kFirst = "res://image_packs/default/a.png";
constexpr const char* kSecond = "res://image_packs/default/b.png";

std::uint8_t red_of(const mb::TexturePtr& texture) {
    return texture && !texture->image().empty() ? texture->image().pixel(0, 0)[0] : 0;
}

class PictureLoading : public ::testing::Test {
  protected:
    PictureLoading() {
        testing::write_picture(file("a.png"), 40, 600, 300);
        testing::write_picture(file("b.png"), 80, 600, 300);
    }
    std::filesystem::path file(const char* name) const {
        return resources.path() / "image_packs" / "default" / name;
    }
    testing::HarnessOptions options(glm::ivec2 size = {540, 960}) const {
        testing::HarnessOptions o;
        o.resource_dir = resources.path();
        o.size = size;
        return o;
    }
    // New pixels under the same name; the time moves on as a later save of the file would.
    void repaint_first(std::uint8_t red) const {
        const auto before = std::filesystem::last_write_time(file("a.png"));
        testing::write_picture(file("a.png"), red, 600, 300);
        std::filesystem::last_write_time(file("a.png"), before + std::chrono::seconds(2));
    }
    static std::uint64_t decodes(Main& g) { return g.picture_cache.stats().decodes; }

    testing::TempFolder resources;
};

TEST_F(PictureLoading, OneDecodeForTheLevelStartRevealPreviewAndARepeatVisit) {
    testing::GameHarness h(options());
    Main& g = h.game();
    ASSERT_EQ(g.current_level_image_path, kFirst);
    h.finish_pictures();
    const mb::TexturePtr backdrop = g.background_material->texture;
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(decodes(g), 1u);

    h.play_to_completion();  // the reveal
    EXPECT_EQ(g.background_material->texture, backdrop);
    h.press(g.view_image_button);
    EXPECT_EQ(g.image_preview_texture->texture, backdrop);
    h.press(h.find_named("ImagePreviewClose"));
    EXPECT_EQ(decodes(g), 1u);

    // A new picture is decoded by the cache's workers: the level starts without waiting.
    g._start_level(2);
    EXPECT_EQ(g.current_level_image_path, kSecond);
    EXPECT_TRUE(g.level_picture_ticket);
    EXPECT_EQ(g.background_material->texture, backdrop) << "still hidden: no need to wait";
    h.finish_pictures();
    EXPECT_NE(g.background_material->texture, backdrop);
    EXPECT_EQ(decodes(g), 2u);
    // One the cache holds is there at once.
    g._start_level(1);
    EXPECT_FALSE(g.level_picture_ticket);
    EXPECT_EQ(g.background_material->texture, backdrop);
    EXPECT_EQ(decodes(g), 2u);
}

TEST_F(PictureLoading, AChangedFileIsReadAgainAndShownAsItIsNow) {
    testing::GameHarness h(options());
    Main& g = h.game();
    h.finish_pictures();
    EXPECT_EQ(red_of(g.background_material->texture), 40);

    // Changed during the level: the reveal shows the file as it is at the reveal.
    repaint_first(120);
    h.play_to_completion();
    EXPECT_EQ(red_of(g.background_material->texture), 120);
    EXPECT_EQ(decodes(g), 2u);
    g._on_view_current_image_pressed();
    EXPECT_EQ(red_of(g.image_preview_texture->texture), 120);
    EXPECT_EQ(decodes(g), 2u);
    g._close_image_preview();

    // A new size (here also new sides) is a new file too.
    testing::write_picture(file("a.png"), 160, 300, 300);
    g._start_level(1);
    h.finish_pictures();
    EXPECT_EQ(red_of(g.background_material->texture), 160);
    EXPECT_EQ(g.background_material->texture->width(), 300);
    EXPECT_EQ(decodes(g), 3u);
}

// The showroom shows the level's picture: entered before a worker has it, it reads it there
// and then rather than show the previous level's (or none).
TEST_F(PictureLoading, TheShowroomEnteredAtOnceShowsTheLevelsPicture) {
    testing::GameHarness h(options());
    Main& g = h.game();
    h.finish_pictures();
    g._start_level(2);
    ASSERT_TRUE(g.level_picture_ticket);
    g._enter_showroom("duck");
    EXPECT_FALSE(g.level_picture_ticket);
    EXPECT_EQ(red_of(g.background_material->texture), 80);
    EXPECT_GT(g.background_material->albedo.w, 0.0f);
}

// A picture the cache does not hold opens its preview at once over a placeholder and fills in
// when a worker has decoded it; one that does not decode closes it with the message a missing
// file gives; a preview closed meanwhile stays closed.
TEST_F(PictureLoading, APreviewOpensAtOnceAndItsPictureFollows) {
    testing::GameHarness h(options());
    Main& g = h.game();
    h.finish_pictures();
    const mb::Control* placeholder = h.find_named("ImagePreviewPlaceholder");
    ASSERT_TRUE(placeholder);

    g._show_image_preview(kSecond);
    EXPECT_TRUE(g.image_preview_panel->visible);
    EXPECT_EQ(g.image_preview_label->text, "b.png");
    EXPECT_FALSE(g.image_preview_texture->texture);
    EXPECT_TRUE(placeholder->visible);
    h.finish_pictures();
    EXPECT_EQ(red_of(g.image_preview_texture->texture), 80);
    EXPECT_FALSE(placeholder->visible);
    g._close_image_preview();

    testing::write_text(file("broken.png"), "not a picture at all");
    g._show_image_preview("res://image_packs/default/broken.png");
    EXPECT_TRUE(g.image_preview_panel->visible);
    h.finish_pictures();
    EXPECT_FALSE(g.image_preview_panel->visible);
    EXPECT_FALSE(placeholder->visible);
    EXPECT_EQ(g.message_label->text, "Could not load gallery image.");

    testing::write_picture(file("c.png"), 120, 600, 300);
    g._show_image_preview("res://image_packs/default/c.png");
    g._close_image_preview();
    h.finish_pictures();
    EXPECT_FALSE(g.image_preview_panel->visible);
    EXPECT_FALSE(g.image_preview_texture->texture);
}

using testing::gallery_pictures;

TEST_F(PictureLoading, GalleryThumbnailsAreDecodedAtTheSizeTheyShow) {
    for (const glm::ivec2 size : {glm::ivec2{540, 960}, glm::ivec2{1080, 1920}}) {
        SCOPED_TRACE(size.x);
        testing::GameHarness h(options(size));
        Main& g = h.game();
        g.saved_gallery_paths = {kFirst, kSecond};
        h.press(h.find_button("Gallery"));
        testing::finish_gallery_thumbnails(h);
        const std::vector<mb::TextureRect*> pictures = gallery_pictures(g);
        ASSERT_EQ(pictures.size(), 2u);
        // The frame is 112 units wide; the 600 x 300 picture comes no wider than it shows.
        const float frame_pixels = 112.0f * h.platform().ui_scale();
        for (const mb::TextureRect* picture : pictures) {
            ASSERT_TRUE(picture->texture);
            EXPECT_EQ(picture->texture->width(), static_cast<int>(std::ceil(frame_pixels)));
            EXPECT_EQ(picture->texture->height(), (picture->texture->width() + 1) / 2);
        }
        EXPECT_EQ(red_of(pictures[1]->texture), 80);
    }
}

TEST_F(PictureLoading, AClosedGalleryLetsGoOfItsPicturesAndReopensWithoutDecoding) {
    testing::GameHarness h(options());
    Main& g = h.game();
    g.saved_gallery_paths = {kFirst, kSecond};
    h.press(h.find_button("Gallery"));
    testing::finish_gallery_thumbnails(h);
    const std::uint64_t opened = decodes(g);
    std::vector<std::weak_ptr<mb::Texture>> shown;
    for (const mb::TextureRect* picture : gallery_pictures(g)) shown.push_back(picture->texture);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[1].expired());

    h.press(h.find_named("ContentMenuClose"));
    h.step_frame();
    EXPECT_FALSE(g.content_menu_panel->visible);
    for (const mb::TextureRect* picture : gallery_pictures(g)) EXPECT_FALSE(picture->texture);
    // Only the cache, within its budget, still holds them.
    for (const auto& texture : shown) EXPECT_LE(texture.use_count(), 1);

    h.press(h.find_button("Gallery"));
    EXPECT_EQ(decodes(g), opened);
    EXPECT_EQ(gallery_pictures(g).at(0)->texture, shown[0].lock());

    // The preview lets go of its picture when it closes, too.
    h.press(gallery_pictures(g).at(1)->parent());
    h.finish_pictures();
    EXPECT_TRUE(g.image_preview_texture->texture);
    h.press(h.find_named("ImagePreviewClose"));
    EXPECT_FALSE(g.image_preview_texture->texture);
}

}  // namespace
}  // namespace marbleton
