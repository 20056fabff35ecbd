// The image pack registry over real folders: which files count, ids, titles, merging, the
// active rule and its fallback, the pack switch and the Packs screen.

#include <gtest/gtest.h>

#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;
using testing::TempFolder;
using testing::write_picture;
using testing::write_text;

struct Folders {
    TempFolder resources;
    TempFolder user;
    HarnessOptions options() const {
        HarnessOptions o;
        o.resource_dir = resources.path();
        o.user_dir = user.path();
        return o;
    }
    std::filesystem::path shipped(const std::string& rest) const {
        return resources.path() / "image_packs" / rest;
    }
    std::filesystem::path downloaded(const std::string& rest) const {
        return user.path() / "server_packs" / rest;
    }
};

TEST(PackRegistry, CollectsPictureFilesByName) {
    Folders f;
    write_picture(f.shipped("default/sky.png"));
    // The companion stands for sky.png, which is there as well, so the two must give one entry.
    write_text(f.shipped("default/sky.png.import"), "");
    write_text(f.shipped("default/moon.png.import"),
               "");  // a shipped picture listed by its companion
    // The extension counts in any case, and the path keeps the file's own spelling.
    write_picture(f.shipped("default/Photo.PNG"));
    // These two names differ only in case, and just one of them, Cover.jpg, is listed.
    write_picture(f.shipped("default/Cover.jpg"));
    write_picture(f.shipped("default/cover.jpg"));
    // A _thumb suffix, a Thumbnails folder and a leading dot each keep a picture out, while an
    // ordinary subfolder such as nested is searched.
    write_picture(f.shipped("default/river_thumb.png"));
    write_picture(f.shipped("default/Thumbnails/small.png"));
    write_picture(f.shipped("default/.hidden.png"));
    write_picture(f.shipped("default/nested/deep.webp"));
    write_text(f.shipped("default/readme.txt"), "not a picture");
    GameHarness h(f.options());
    // The order is by character code, so capitals come first: Photo.PNG stands before moon.png.
    EXPECT_EQ(
        h.game()._collect_image_paths("res://image_packs/default"),
        (std::vector<std::string>{
            "res://image_packs/default/Cover.jpg", "res://image_packs/default/Photo.PNG",
            "res://image_packs/default/moon.png", "res://image_packs/default/nested/deep.webp",
            "res://image_packs/default/sky.png"}));
    EXPECT_TRUE(h.game()._collect_image_paths("res://no_such_folder").empty());
}

// A name that is not UTF-8 could not be stored in the save file: such folders and pictures are
// left out of the scan, and a folder tree that loops back on itself ends.
TEST(PackRegistry, SkipsNamesThatAreNotTextAndEndlessFolderTrees) {
    Folders f;
    write_picture(f.shipped("default/sky.png"));
    write_picture(f.downloaded("good/a.png"));
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. One spoils a folder's name, which
    // costs the whole pack; the other spoils a file's name, which costs that picture alone.
    write_picture(f.downloaded("bad\xff/b.png"));
    write_picture(f.downloaded("good/c\xfe.png"));
    // The link points to its own folder, so good/again/again/... has no natural end. How many
    // paths it adds is left open: only the first is fixed, as a.png sorts before again/.
    std::filesystem::create_directory_symlink(".", f.downloaded("good/again"));
    GameHarness h(f.options());
    Main& g = h.game();
    ASSERT_EQ(g.image_packs.size(), 2u);
    EXPECT_EQ(g.image_packs[1].id, "good");
    EXPECT_EQ(g.image_packs[1].image_paths.front(), "user://server_packs/good/a.png");
    for (const std::string& path : g.image_packs[1].image_paths) {
        EXPECT_TRUE(mb::is_json_text(path));
        EXPECT_EQ(path.find("c\xfe"), std::string::npos);
    }
}

TEST(PackRegistry, IdsTitlesAndTheDefaultOnRule) {
    // Hyphens and underscores both separate words, and a run of them or one at either end leaves
    // no extra space: "__a--b_" becomes "A B".
    EXPECT_EQ(Main::_title_from_pack_id("starter-city_night"), "Starter City Night");
    EXPECT_EQ(Main::_title_from_pack_id("default"), "Default");
    EXPECT_EQ(Main::_title_from_pack_id("__a--b_"), "A B");
    // Cleaning trims the ends, lowers the case and turns an inner space into a hyphen, but keeps
    // an underscore as it is.
    EXPECT_EQ(Main::_clean_pack_id(" Starter Ocean "), "starter-ocean");
    EXPECT_EQ(Main::_clean_pack_id("Free_Birds"), "free_birds");
    // The rule also takes a name that has not been cleaned, so a folder's own spelling can be
    // passed in.
    EXPECT_TRUE(Main::_is_default_on_pack("Starter Ocean"));
    EXPECT_TRUE(Main::_is_default_on_pack("free_birds"));
    EXPECT_FALSE(Main::_is_default_on_pack("forest"));

    Folders f;
    write_picture(f.shipped("default/a.png"));
    write_picture(f.shipped("Starter Ocean/wave.png"));
    write_picture(f.shipped("Forest/tree.png"));
    write_picture(
        f.shipped("Default/extra.png"));  // cleans to "default": merges into the default pack
    write_picture(f.downloaded("forest/pine.png"));  // same id as a shipped pack: merges
    write_picture(f.downloaded("mountains/peak.png"));
    GameHarness h(f.options());
    Main& g = h.game();
    // Six folders make four packs, since Default joins default and the downloaded forest joins
    // Forest.
    ASSERT_EQ(g.image_packs.size(), 4u);  // default, then shipped and downloaded in listing order
    const ImagePack* def = g._get_pack("default");
    // In a merge the later folder sets the title and the folder while the pictures of both are
    // kept. Unmerged, this pack is titled "Default Pack", as the switch test below shows.
    EXPECT_EQ(def->title, "Default");
    EXPECT_EQ(def->folder, "res://image_packs/Default");
    EXPECT_EQ(def->image_paths.size(), 2u);
    const ImagePack* ocean = g._get_pack("starter-ocean");
    EXPECT_EQ(ocean->title, "Starter Ocean");
    EXPECT_EQ(ocean->folder, "res://image_packs/Starter Ocean");
    EXPECT_TRUE(ocean->active);
    const ImagePack* forest = g._get_pack("forest");
    EXPECT_EQ(forest->folder, "user://server_packs/forest");
    EXPECT_EQ(forest->image_paths.size(), 2u);
    EXPECT_TRUE(forest->active);  // merged by a downloaded pack, which is default-on
    EXPECT_TRUE(g._get_pack("mountains")->active);
    // Two pictures each from default and forest and one each from starter-ocean and mountains make
    // 6.
    EXPECT_EQ(g.background_image_paths.size(), 6u);
    EXPECT_TRUE(std::is_sorted(g.background_image_paths.begin(), g.background_image_paths.end()));
}

TEST(PackRegistry, ASavedChoiceDecidesAndTheDefaultPackIsTheFallback) {
    Folders f;
    write_picture(f.shipped("default/a.png"));
    write_picture(f.shipped("default/b.png"));
    write_picture(f.shipped("Starter Ocean/wave.png"));
    // An empty folder still makes a pack, which lets the saved choice name one that has no
    // pictures to give.
    std::filesystem::create_directories(f.shipped("forest"));
    write_text(f.user.path() / "marbleton_save.json", R"({"active_pack_ids": ["forest"]})");
    GameHarness h(f.options());
    Main& g = h.game();
    // Without a save this pack would be on by the default-on rule; a saved choice that leaves it
    // out wins.
    EXPECT_FALSE(g._get_pack("starter-ocean")->active);
    EXPECT_TRUE(g._get_pack("forest")->active);
    EXPECT_TRUE(
        g._get_pack("default")->active);  // forest has no pictures: the default pack steps in
    EXPECT_EQ(g.background_image_paths.size(), 2u);
    // The fallback does not touch the saved choice: default is active now, but only forest stays
    // recorded.
    EXPECT_EQ(g.saved_active_pack_ids, std::vector<std::string>{"forest"});
    EXPECT_EQ(g._current_active_pack_ids(), (std::vector<std::string>{"default", "forest"}));
}

TEST(PackSwitch, KeepsOnePackAndRechoosesThePicture) {
    Folders f;
    write_picture(f.shipped("default/a.png"));
    write_picture(f.shipped("Forest/tree.png"));
    GameHarness h(f.options());
    Main& g = h.game();
    EXPECT_EQ(g.current_level_image_path, "res://image_packs/default/a.png");

    h.press(h.find_button("Packs"));
    h.step_frame();
    EXPECT_EQ(g.content_menu_title->text, "Image Packs");
    // Finds the label anew at each call, so a reading after a switch sees the rows as they are
    // then. Row 0 is not a pack, so the packs begin at row 1.
    const auto pack_label = [&](std::size_t row) {
        return static_cast<mb::Label*>(g.content_menu_vbox->children()[row]->children()[0].get())
            ->text;
    };
    EXPECT_EQ(pack_label(1), "Default Pack\n1 images \u2022 Active");
    EXPECT_EQ(pack_label(2), "Forest\n1 images \u2022 Inactive");

    g._on_toggle_pack_pressed("default");  // the only active pack stays on
    EXPECT_EQ(g.message_label->text, "Keep at least one pack active.");
    EXPECT_TRUE(g._get_pack("default")->active);

    g._on_toggle_pack_pressed("forest");
    // Two pictures in the list show that both packs are on, while the saved choice names forest
    // alone.
    EXPECT_EQ(g.saved_active_pack_ids, std::vector<std::string>{"forest"});
    EXPECT_EQ(g.background_image_paths.size(), 2u);
    // Forest is on, so default may now go. That takes away the picture of the level being played,
    // and another must be chosen at once, still hidden at alpha 0.
    g._on_toggle_pack_pressed("default");
    EXPECT_EQ(g.background_image_paths,
              std::vector<std::string>{"res://image_packs/Forest/tree.png"});
    EXPECT_EQ(g.current_level_image_path, "res://image_packs/Forest/tree.png");
    EXPECT_FLOAT_EQ(g.background_material->albedo.w, 0.0f);
    h.step_frame();
    EXPECT_EQ(pack_label(1), "Default Pack\n1 images \u2022 Inactive");
    // Read back from disk, which shows that the switch wrote the choice and did not only change it
    // in memory.
    EXPECT_NE(mb::read_file_text(f.user.path() / "marbleton_save.json")->find("\"forest\""),
              std::string::npos);
    // An id that no pack has must do nothing; the test only needs the call to return.
    g._on_toggle_pack_pressed("nothing");
}

// A library of 2,000 packs is listed over several frames, every pack once and in the registry's
// order; a screen opened meanwhile takes none of the rows still to come.
TEST(PacksScreen, ALongListIsBuiltOverFramesWholeAndInOrder) {
    Folders f;
    write_picture(f.shipped("default/a.png"));
    GameHarness h(f.options());
    Main& g = h.game();
    // The packs go straight into the registry, which spares the test 2,000 real folders.
    for (int i = 0; i < 2000; ++i) {
        const std::string id = "pack-" + std::to_string(i);
        g._add_image_pack(id, "Pack " + std::to_string(i), "user://server_packs/" + id, false, {});
    }
    // Counts only the children named MenuRow and cuts each label at its first line break, so
    // "Forest\n1 images..." gives "Forest".
    const auto titles_listed = [&g] {
        std::vector<std::string> titles;
        for (const auto& row : g.content_menu_vbox->children()) {
            if (row->name != "MenuRow") continue;
            const std::string text = static_cast<mb::Label*>(row->children()[0].get())->text;
            titles.push_back(text.substr(0, text.find('\n')));
        }
        return titles;
    };
    h.press(h.find_button("Packs"));
    const std::uint64_t opened = g.platform().frame_count();
    // The limit of 100 frames makes a list that never completes fail the next check instead of
    // hanging the test.
    for (int i = 0; i < 100 && !g.packs_menu_rows_left.empty(); ++i) h.step_frame();
    EXPECT_TRUE(g.packs_menu_rows_left.empty());
    // More than two frames after the press shows that the rows were spread out and not all built
    // at once.
    EXPECT_GT(g.platform().frame_count() - opened, 2u);
    std::vector<std::string> expected;
    // Taken from the registry itself, so a row that is missing, doubled or out of place breaks the
    // comparison.
    for (const ImagePack& pack : g.image_packs) expected.push_back(pack.title);
    EXPECT_EQ(titles_listed(), expected);

    // The list is opened again and left before its rows are all built. The 30 frames that follow
    // give any leftover row time to turn up on the Settings screen, where none may appear.
    g._show_packs_menu();
    g._open_content_menu("Settings");
    for (int i = 0; i < 30; ++i) h.step_frame();
    EXPECT_TRUE(titles_listed().empty());
}

}  // namespace
}  // namespace marbleton
