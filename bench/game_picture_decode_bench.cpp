// What showing one large picture costs along a player's path: the level start, the reveal,
// the preview, the Gallery (opened twice), another level and a repeat visit of the first, for
// a 4096 x 4096 JPEG, a PNG of that size and a detailed SVG. Prints each step's time and, where the
// game counts them, the decodes it made. Headless: the CPU side of each step, no frame drawn;
// a level's picture is decoded by the picture cache's workers while frames run, and its line
// is the wait for it (frames go on meanwhile, the player sees no pause).
//
//   bench_game_picture_decode_bench

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/bench_pictures.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace {

using marbleton::Main;
using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;
using marbleton::testing::TempFolder;

// The game counts its decodes since it caches pictures; earlier builds did not.
template <class Game>
constexpr bool kCounted = requires(Game& game) {
    game.picture_cache.stats().decodes;
};

template <class Game>
std::uint64_t decodes(Game& game) {
    if constexpr (kCounted<Game>) {
        return game.picture_cache.stats().decodes;
    } else {
        return 0;
    }
}

// Many long curves across the whole drawing, just under the game's 128 KiB cap for SVG files.
std::string detailed_svg(int seed) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"1024\">\n";
    char path[256];
    for (int i = 0; svg.size() < 120 * 1024; ++i) {
        const double a = (i * 37 + seed) % 1024;
        const double b = (i * 91 + 3 * seed) % 1024;
        std::snprintf(path, sizeof path,
                      "<path d=\"M%.0f %.0f C%.0f %.0f %.0f %.0f %.0f %.0f\" stroke=\"#%06x\" "
                      "stroke-width=\"3\" fill=\"none\"/>\n",
                      a, b, 1024 - b, a, b, 1024 - a, 1024 - a, 1024 - b, (i * 2654435) & 0xffffff);
        svg += path;
    }
    return svg + "</svg>\n";
}

void step(Main& game, const char* what, const std::function<void()>& action) {
    const std::uint64_t before = decodes(game);
    const double ms = bench::time_ms(action);
    if (kCounted<Main>) {
        std::printf("  %-28s %9.1f ms  %llu decode(s)\n", what, ms,
                    static_cast<unsigned long long>(decodes(game) - before));
    } else {
        std::printf("  %-28s %9.1f ms\n", what, ms);
    }
}

void run(const char* title, const std::function<void(const std::filesystem::path&)>& write) {
    TempFolder resources;
    HarnessOptions options;
    options.resource_dir = resources.path();
    GameHarness h(options);  // starts without pictures: the scan below finds them
    Main& game = h.game();
    const auto folder = resources.path() / "image_packs" / "default";
    write(folder / "a");
    write(folder / "b");
    game._scan_background_images();
    const std::string first = game.background_image_paths.at(0);
    std::printf("%s (%s)\n", title, first.c_str());

    const double total = bench::time_ms([&] {
        const auto level_picture = [&] {
            step(game, "  its picture, on a worker", [&] { h.finish_pictures(); });
        };
        step(game, "level start", [&] { game._start_level(1, true); });
        level_picture();
        step(game, "completion reveal", [&] { game._play_completion_reveal(); });
        step(game, "image preview", [&] {
            game._show_image_preview(first);
            game._close_image_preview();
        });
        game.saved_gallery_paths = {first};
        for (const char* open : {"gallery, first open", "gallery, second open"}) {
            step(game, open, [&] {
                game._show_gallery_menu();
                h.step_frame();
                game._close_content_menu();
            });
        }
        step(game, "next level (other picture)", [&] { game._start_level(2, true); });
        level_picture();
        step(game, "repeat visit of level 1", [&] { game._start_level(1, true); });
    });
    std::printf("  %-28s %9.1f ms\n", "whole sequence", total);
}

}  // namespace

int main() {
    run("4096x4096 JPEG", [](const std::filesystem::path& stem) {
        bench::write_jpeg(
            stem.string() + ".jpg",
            bench::photo_like(4096, static_cast<std::uint32_t>(stem.string().size())));
    });
    run("4096x4096 PNG", [](const std::filesystem::path& stem) {
        bench::write_png(stem.string() + ".png",
                         bench::photo_like(4096, static_cast<std::uint32_t>(stem.string().size())));
    });
    run("detailed SVG, 120 KiB", [](const std::filesystem::path& stem) {
        marbleton::testing::write_text(stem.string() + ".svg",
                                       detailed_svg(static_cast<int>(stem.string().back())));
    });
    return 0;
}
