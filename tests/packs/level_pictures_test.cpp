// Each level's picture, discovery, Save and View Image, the Gallery and the image preview.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;
using testing::TempFolder;
using testing::write_picture;
using testing::write_text;

// Starts the game in a harness over a temporary resource folder and follows a picture from the
// level number to the background, the discovered list, the gallery and the preview. The fixture
// writes its twelve pictures before a test builds its harness, so the game finds them at its
// start. A level's path is set at once, but the texture may still be with a worker, so the tests
// call finish_pictures before they rely on one. The last test leaves the fixture out to cover a
// game with no pictures.
class LevelPictures : public ::testing::Test {
  protected:
    LevelPictures() {
        // The numbers are padded because the game sorts by name: without the zero, pic10.png would
        // come before pic2.png and the level numbers would no longer match.
        for (int i = 1; i <= 12; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "pic%02d.png", i);
            // Twelve steps of 20 end at 240, which still fits the std::uint8_t; a thirteenth, 260,
            // would wrap to 4.
            write_picture(resources.path() / "image_packs" / "default" / name,
                          static_cast<std::uint8_t>(i * 20));
        }
    }
    // Returned by value, so a test can change its own copy, as the one with start = false does.
    HarnessOptions options() const {
        HarnessOptions o;
        o.resource_dir = resources.path();
        return o;
    }
    // As a member the folder exists before the constructor body writes to it, and it outlives the
    // GameHarness that each test holds as a local.
    TempFolder resources;
};

TEST_F(LevelPictures, LevelsCycleThroughTheSortedPictures) {
    GameHarness h(options());
    Main& g = h.game();
    EXPECT_EQ(g.current_level_image_path, "res://image_packs/default/pic01.png");
    h.finish_pictures();
    ASSERT_TRUE(g.background_material->texture);
    // Level n takes picture (n - 1) % 12: level 12 gives index 11, the last, and level 13 gives
    // index 0, the first again.
    g._start_level(12);
    EXPECT_EQ(g.current_level_image_path, "res://image_packs/default/pic12.png");
    g._start_level(13);
    EXPECT_EQ(g.current_level_image_path, "res://image_packs/default/pic01.png");
    // An alpha of 0 keeps the new level's picture hidden while the level is played.
    EXPECT_FLOAT_EQ(g.background_material->albedo.w, 0.0f);
}

// The start's first frame is drawn without its level's picture being read: the decode would
// only take cores from that frame. The frame after it asks the workers for it.
TEST_F(LevelPictures, TheStartAsksForItsPictureOnceTheFirstFrameIsUp) {
    HarnessOptions o = options();
    // The test makes the start itself, because the checks below need the moment after it and
    // before the next frame.
    o.start = false;
    GameHarness h(o);
    Main& g = h.game();
    h.start();
    EXPECT_EQ(g.current_level_image_path, "res://image_packs/default/pic01.png");
    // No ticket, nothing under way and nothing decoded: together these rule out a request that is
    // waiting, running or already done.
    EXPECT_FALSE(g.level_picture_ticket);
    EXPECT_EQ(g.picture_cache.decodes_under_way(), 0u);
    EXPECT_EQ(g.picture_cache.stats().decodes, 0u);
    h.step_frame();
    EXPECT_TRUE(g.level_picture_ticket);
    // The mark that held the request back is cleared once the ticket is taken; the single decode
    // counted at the end shows that the picture was not asked for twice.
    EXPECT_FALSE(g.level_picture_after_first_frame);
    h.finish_pictures();
    ASSERT_TRUE(g.background_material->texture);
    EXPECT_EQ(g.picture_cache.stats().decodes, 1u);
}

TEST_F(LevelPictures, CompletionDiscoversAndSaveImageKeepsItInTheGallery) {
    GameHarness h(options());
    Main& g = h.game();
    h.play_to_completion();
    EXPECT_EQ(g.discovered_image_paths, SavedList{"res://image_packs/default/pic01.png"});
    EXPECT_FALSE(g.view_image_button->disabled);
    EXPECT_EQ(g.save_image_button->text, "Save Image");

    h.press(g.save_image_button);
    EXPECT_EQ(g.saved_gallery_paths, SavedList{"res://image_packs/default/pic01.png"});
    EXPECT_EQ(g.message_label->text, "Image saved to gallery.");
    EXPECT_EQ(g.save_image_button->text, "Saved");
    EXPECT_TRUE(g.save_image_button->disabled);
    // The button is disabled by now, so the handler is called directly to reach its own answer for
    // a picture already in the list.
    g._on_save_current_image_pressed();
    EXPECT_EQ(g.message_label->text, "Already saved in gallery.");

    // Rebuilding and finishing again discovers nothing new.
    h.press(h.find_button("Restart"));
    h.play_to_completion();
    EXPECT_EQ(g.discovered_image_paths.size(), 1u);
    EXPECT_EQ(g.save_image_button->text, "Saved");

    // View Image opens the preview over everything, with the file name as its title.
    h.press(g.view_image_button);
    EXPECT_TRUE(g.image_preview_panel->visible);
    EXPECT_EQ(g.image_preview_label->text, "pic01.png");
    h.finish_pictures();
    EXPECT_TRUE(g.image_preview_texture->texture);
    h.press(h.find_named("ImagePreviewClose"));
    EXPECT_FALSE(g.image_preview_panel->visible);
}

TEST_F(LevelPictures, GalleryListsViewsAndRemoves) {
    GameHarness h(options());
    Main& g = h.game();
    // The lists are filled before the Gallery opens, as its rows are made from them. The second
    // path has no file behind it, and "a", "b" and "c" need none because discovered images are
    // only counted here.
    g.saved_gallery_paths = {"res://image_packs/default/pic03.png", "user://gone/missing.png"};
    g.discovered_image_paths = {"a", "b", "c"};
    h.press(h.find_button("Gallery"));
    h.finish_pictures();  // the thumbnails come from the cache's workers
    EXPECT_EQ(g.content_menu_title->text, "Gallery");
    const auto& rows = g.content_menu_vbox->children();
    // Two rows stand above the pictures, the second being the count, so the two saved paths have
    // rows 2 and 3.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(static_cast<mb::Label*>(rows[1].get())->text, "Saved 2 \u2022 Discovered 3 images");
    // A row's first child is the frame that takes the press, and the picture is that frame's own
    // first child; the row's second child is the label.
    mb::Control* thumb = rows[2]->children()[0].get();
    EXPECT_TRUE(static_cast<mb::TextureRect*>(thumb->children()[0].get())->texture);
    EXPECT_FALSE(
        static_cast<mb::TextureRect*>(rows[3]->children()[0]->children()[0].get())->texture);
    EXPECT_EQ(static_cast<mb::Label*>(rows[2]->children()[1].get())->text,
              "pic03.png\nTap thumbnail or View to enlarge.");

    // A picture whose file has gone cannot be shown; the gallery stays as it was.
    h.press(rows[3]->children()[0].get());
    EXPECT_EQ(g.message_label->text, "Could not load gallery image.");
    EXPECT_FALSE(g.image_preview_panel->visible);
    h.press(thumb);
    EXPECT_TRUE(g.image_preview_panel->visible);
    EXPECT_EQ(g.image_preview_label->text, "pic03.png");
    h.press(h.find_named("ImagePreviewClose"));

    g._on_remove_gallery_image("res://image_packs/default/pic03.png");
    g._on_remove_gallery_image("user://gone/missing.png");
    // A row can stay among the children while it is queued for deletion, so a frame must pass
    // before they are counted.
    h.step_frame();
    // The two leading rows remain and a note takes the place of the pictures. Removing a saved
    // image leaves the discovered count at 3.
    ASSERT_EQ(g.content_menu_vbox->children().size(), 3u);
    EXPECT_EQ(static_cast<mb::Label*>(g.content_menu_vbox->children()[1].get())->text,
              "Saved 0 \u2022 Discovered 3 images");
    EXPECT_EQ(static_cast<mb::Label*>(g.content_menu_vbox->children()[2].get())->text,
              "No saved images yet. Clear a level, then tap Save Image on the completion screen.");
}

TEST_F(LevelPictures, APictureThatCannotBeReadLeavesTheShownOneInThePreview) {
    // One file is missing; the other is there but no picture, which only its decode finds.
    write_text(resources.path() / "image_packs" / "broken" / "noise.png", "not a picture");
    GameHarness h(options());
    Main& g = h.game();
    g._show_image_preview("res://image_packs/default/pic03.png");
    h.finish_pictures();
    ASSERT_TRUE(g.image_preview_panel->visible);
    // Kept to compare the very same texture later, so a reloaded or substitute picture would not
    // pass.
    const mb::TexturePtr shown = g.image_preview_texture->texture;
    ASSERT_TRUE(shown);
    for (const char* path : {"user://gone/missing.png", "res://image_packs/broken/noise.png"}) {
        SCOPED_TRACE(path);
        // Clears the message, or the second path could pass on the text left by the first.
        g._show_message("", 1.0f);
        g._show_image_preview(path);
        h.finish_pictures();
        EXPECT_EQ(g.message_label->text, "Could not load gallery image.");
        EXPECT_TRUE(g.image_preview_panel->visible);
        EXPECT_EQ(g.image_preview_texture->texture, shown);
        EXPECT_EQ(g.image_preview_label->text, "pic03.png");
    }
    // Hidden, it stays hidden.
    h.press(h.find_named("ImagePreviewClose"));
    // This file exists, so the failure shows only at the decode; the panel must be hidden again
    // once that has finished.
    g._show_image_preview("res://image_packs/broken/noise.png");
    h.finish_pictures();
    EXPECT_FALSE(g.image_preview_panel->visible);
    EXPECT_EQ(g.message_label->text, "Could not load gallery image.");
}

TEST(LevelPicturesNone, WithoutPicturesTheButtonsSaySo) {
    GameHarness h;
    Main& g = h.game();
    EXPECT_TRUE(g.current_level_image_path.empty());
    EXPECT_FALSE(g.background_material->texture);
    h.play_to_completion();
    EXPECT_EQ(g.save_image_button->text, "No Image");
    EXPECT_TRUE(g.save_image_button->disabled);
    EXPECT_TRUE(g.view_image_button->disabled);
    // Both buttons are disabled, so the handlers are called directly: each must answer an empty
    // path with its own message.
    g._on_view_current_image_pressed();
    EXPECT_EQ(g.message_label->text, "No level image to view.");
    g._on_save_current_image_pressed();
    EXPECT_EQ(g.message_label->text, "No level image to save.");
}

}  // namespace
}  // namespace marbleton
