// The image pack registry at scale: a generated tree of 50 packs (half shipped, half
// downloaded) with 10,000 and then 20,000 pictures, scanned by the game, against its floor in
// the same run: listing the same folders, keeping the picture names and sorting the paths.
//
//   bench_game_pack_registry_bench [pictures...]   (default: 10000 20000)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_pictures.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace {

using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;
using marbleton::testing::TempFolder;

// Pictures are shared out by whole division: 10,000 give 200 a pack, and a remainder is left out
// of the tree.
constexpr int kPacks = 50;
// Odd, so that the sorted timings have one in the middle.
constexpr int kRuns = 7;

// Two names for one folder: floor_scan lists it by path and builds its strings from prefixed, so
// they must point to the same place.
struct PackFolder {
    std::filesystem::path path;  // on disk
    std::string prefixed;        // as the registry names it
};

// Each pack also holds a thumbnail, a text file and a companion entry, as real packs do.
std::vector<PackFolder> make_tree(const TempFolder& resources, const TempFolder& user,
                                  int pictures) {
    std::vector<PackFolder> packs;
    for (int p = 0; p < kPacks; ++p) {
        // Packs 0 to 24 go under the resources and 25 to 49 under the user folder.
        const bool shipped = p < kPacks / 2;
        const std::string name =
            (p == 0 ? std::string("default") : "starter-pack_") + (p == 0 ? "" : std::to_string(p));
        const auto folder =
            shipped ? resources.path() / "image_packs" / name : user.path() / "server_packs" / name;
        packs.push_back({folder, (shipped ? "res://image_packs/" : "user://server_packs/") + name});
        std::filesystem::create_directories(folder);
        for (int i = 0; i < pictures / kPacks; ++i) {
            char file[48];
            // 7919 is prime, so the numbers in a pack are distinct unless its count is a multiple
            // of 7919, and they come out of order: with 200 a pack, i = 0, 1, 2 gives 00000.jpg,
            // 00119.png, 00038.png.
            std::snprintf(file, sizeof file, "picture_%05d.%s", (i * 7919) % (pictures / kPacks),
                          i % 3 == 0 ? "jpg" : "png");
            marbleton::testing::write_text(folder / file, "");
        }
        // is_picture accepts this name, so the floor counts 201 paths for a pack of 200 pictures,
        // 10,050 for the tree of 10,000; readme.txt is passed over.
        marbleton::testing::write_text(folder / "cover_thumb.png", "");
        marbleton::testing::write_text(folder / "readme.txt", "");
    }
    return packs;
}

// Compares endings with case, so "a.PNG" is no picture. The size test comes first because the
// subtraction would wrap around on a name shorter than the ending, and compare would throw.
bool is_picture(const std::string& name) {
    for (const char* ext : {".png", ".jpg", ".jpeg", ".webp", ".bmp", ".svg"}) {
        const std::string e = ext;
        if (name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
            return true;
    }
    return false;
}

std::size_t floor_scan(const std::vector<PackFolder>& packs) {
    std::vector<std::string> paths;
    for (const PackFolder& pack : packs) {
        // A folder that cannot be listed counts as an empty one, which would show as a lower path
        // count in the printed line.
        for (const mb::FolderEntry& entry :
             mb::list_folder(pack.path).value_or(std::vector<mb::FolderEntry>{})) {
            if (!entry.is_folder && is_picture(entry.name))
                paths.push_back(pack.prefixed + "/" + entry.name);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths.size();
}

void run(int pictures) {
    // Both folders are declared before the harness, so they are removed only after the game is
    // gone.
    TempFolder resources;
    TempFolder user;
    const std::vector<PackFolder> packs = make_tree(resources, user, pictures);
    HarnessOptions options;
    options.resource_dir = resources.path();
    options.user_dir = user.path();
    GameHarness h(options);
    marbleton::Main& game = h.game();

    std::vector<double> floor_ms;
    std::vector<double> scan_ms;
    std::size_t listed = 0;
    // Floor and scan take turns, so a slow spell of the machine or a warming file cache touches
    // both and the ratio suffers less.
    for (int run = 0; run < kRuns; ++run) {
        floor_ms.push_back(bench::time_ms([&] { listed = floor_scan(packs); }));
        scan_ms.push_back(bench::time_ms([&] { game._scan_background_images(); }));
    }
    const double floor = bench::median(floor_ms);
    const double scan = bench::median(scan_ms);
    // The ratio is the registry's median over the floor's: 15 ms against 10 ms prints 1.50x.
    std::printf(
        "%6d pictures in %d packs: floor %8.2f ms (%zu paths)  registry %8.2f ms "
        "(%zu active paths, %zu packs)  ratio %.2fx\n",
        pictures, kPacks, floor, listed, scan, game.background_image_paths.size(),
        game.image_packs.size(), scan / floor);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 20000};
    // Each size gets its own tree and its own game, so nothing registered for one carries over to
    // the next.
    for (int pictures : sizes) run(pictures);
    return 0;
}
