// The registry over a generated tree of thousands of entries: every naming rule at once, in
// the listing order the folders happen to give, with a merge and an inactive pack; the lists
// must be exactly the pictures the tree was made with, sorted, each once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;
using testing::TempFolder;
using testing::write_text;

struct Entry {
    const char* pattern;  // %d is the entry's number
    bool listed;          // a level picture, under the same name less any companion suffix
    const char* listed_as;
};

// One of each rule per number; the registry only reads names, so the files stay empty.
constexpr Entry kEntries[] = {
    {"pic_%04d.png", true, "pic_%04d.png"},
    {"pic_%04d.png.import", true, "pic_%04d.png"},  // beside its picture: listed once
    {"only_%04d.jpg.import", true, "only_%04d.jpg"},
    {"remap_%04d.webp.remap", true, "remap_%04d.webp"},
    {"Photo_%04d.JPEG", true, "Photo_%04d.JPEG"},
    {"drawing_%04d.svg", true, "drawing_%04d.svg"},
    {"nested/deeper/n_%04d.bmp", true, "nested/deeper/n_%04d.bmp"},
    {"river_%04d_thumb.png", false, nullptr},
    {"Thumbnails/t_%04d.png", false, nullptr},
    {".hidden_%04d.png", false, nullptr},
    {"notes_%04d.txt", false, nullptr},
    {"pic_%04d.png.bak", false, nullptr},
};
constexpr int kNumbers = 40;  // 12 rules x 40 = 480 entries a pack

std::string formatted(const char* pattern, int number) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

// Writes one pack's entries (numbers in a scrambled order) and returns its expected paths.
std::set<std::string> make_pack(const std::filesystem::path& folder, const std::string& prefixed) {
    std::set<std::string> expected;
    for (int i = 0; i < kNumbers; ++i) {
        const int number = (i * 17) % kNumbers;
        for (const Entry& entry : kEntries) {
            write_text(folder / formatted(entry.pattern, number), "");
            if (entry.listed) expected.insert(prefixed + "/" + formatted(entry.listed_as, number));
        }
    }
    write_text(folder / "cover.jpg", "");
    write_text(folder / "Cover.jpg", "");
    expected.insert(prefixed + "/Cover.jpg");
    return expected;
}

std::vector<std::string> sorted(const std::set<std::string>& paths) {
    return {paths.begin(), paths.end()};
}

TEST(PackRegistryAtScale, ListsExactlyThePicturesInCodePointOrder) {
    TempFolder resources;
    TempFolder user;
    std::map<std::string, std::set<std::string>> expected;  // by pack id
    const auto shipped = [&](const std::string& name, const std::string& id) {
        const auto more =
            make_pack(resources.path() / "image_packs" / name, "res://image_packs/" + name);
        expected[id].insert(more.begin(), more.end());
    };
    const auto downloaded = [&](const std::string& name, const std::string& id) {
        const auto more =
            make_pack(user.path() / "server_packs" / name, "user://server_packs/" + name);
        expected[id].insert(more.begin(), more.end());
    };
    shipped("default", "default");
    for (int i = 1; i <= 5; ++i) {
        shipped("Starter Pack " + std::to_string(i), "starter-pack_" + std::to_string(i));
    }
    shipped("Extras", "extras");  // not default-on: inactive
    shipped("Forest", "forest");
    downloaded("forest", "forest");  // merges into the shipped pack
    downloaded("mountains", "mountains");

    HarnessOptions options;
    options.resource_dir = resources.path();
    options.user_dir = user.path();
    GameHarness h(options);
    Main& g = h.game();

    ASSERT_EQ(g.image_packs.size(), expected.size());
    EXPECT_EQ(g.image_packs.front().id, "default");
    std::set<std::string> active;
    for (const ImagePack& pack : g.image_packs) {
        SCOPED_TRACE(pack.id);
        EXPECT_EQ(pack.image_paths, sorted(expected.at(pack.id)));
        EXPECT_EQ(pack.active, pack.id != "extras");
        if (pack.active) active.insert(pack.image_paths.begin(), pack.image_paths.end());
    }
    EXPECT_EQ(g.background_image_paths, sorted(active));
    EXPECT_EQ(g.background_image_paths.size(), 9u * (6 * kNumbers + 1));  // all but extras

    // Shipped packs come before downloaded ones; the merged pack keeps its shipped place.
    const auto place = [&](const std::string& id) {
        return std::find_if(g.image_packs.begin(), g.image_packs.end(),
                            [&](const ImagePack& p) { return p.id == id; }) -
               g.image_packs.begin();
    };
    for (const char* id : {"starter-pack_1", "starter-pack_5", "extras", "forest"}) {
        EXPECT_LT(place(id), place("mountains")) << id;
    }
    EXPECT_EQ(g._get_pack("forest")->folder, "user://server_packs/forest");

    // Switching the inactive pack on adds exactly its pictures, in order.
    g._on_toggle_pack_pressed("extras");
    active.insert(expected.at("extras").begin(), expected.at("extras").end());
    EXPECT_EQ(g.background_image_paths, sorted(active));
}

}  // namespace
}  // namespace marbleton
