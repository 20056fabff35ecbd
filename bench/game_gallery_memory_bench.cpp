// The Gallery with 10 saved 4096 x 4096 JPEGs (or PNGs), opened, drawn and closed twice on a real
// GLES context (SDL's offscreen driver): the time of each open with its first frame, and the peak
// memory of the process. Each measurement runs in a fresh process so that peaks do not mix.
//
//   bench_game_gallery_memory_bench [png]   runs the measurement 3 times (JPEG, or PNG)
//   bench_game_gallery_memory_bench once DIR EXT   one measurement, the pictures in DIR

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_pictures.hpp"
#include "tests/support/game_harness.hpp"

extern char** environ;

namespace {

using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;
using marbleton::testing::TempFolder;

constexpr int kRows = 10;

void write_photos(const std::filesystem::path& resources, const std::string& extension) {
    const auto folder = resources / "image_packs" / "default";
    const mb::Image photo = bench::photo_like(4096, 7);
    for (int i = 0; i < kRows; ++i) {
        const auto file = folder / ("photo_" + std::to_string(i) + "." + extension);
        if (extension == "png") {
            bench::write_png(file, photo);
        } else {
            bench::write_jpeg(file, photo);
        }
    }
}

int measure_once(const char* resources, const std::string& extension) {
    HarnessOptions options;
    options.resource_dir = resources;
    options.render = true;
    GameHarness h(options);
    h.step_frame();
    const double started = bench::peak_rss_mib();
    marbleton::Main& game = h.game();
    game.saved_gallery_paths.clear();
    for (int i = 0; i < kRows; ++i) {
        game.saved_gallery_paths.push_back("res://image_packs/default/photo_" + std::to_string(i) +
                                           "." + extension);
    }
    std::printf("after start: peak %.0f MiB, %.0f MiB resident;", started,
                bench::current_rss_mib());
    for (int open = 1; open <= 2; ++open) {
        const double ms = bench::time_ms([&] {
            game._on_gallery_pressed();
            h.step_frame();
            h.step_frame();
        });
        game._close_content_menu();
        h.step_frame();
        h.step_frame();
        std::printf(" open %d: %.0f ms, peak %.0f MiB, %.0f MiB after closing;", open, ms,
                    bench::peak_rss_mib(), bench::current_rss_mib());
    }
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no display needed, children inherit it
    if (argc > 3 && std::strcmp(argv[1], "once") == 0) return measure_once(argv[2], argv[3]);
    std::string extension = argc > 1 && std::strcmp(argv[1], "png") == 0 ? "png" : "jpg";
    // The pictures are made here, so that making them counts in no child's peak.
    const TempFolder resources;
    write_photos(resources.path(), extension);
    std::string folder = resources.path().string();
    for (int run = 0; run < 3; ++run) {
        std::fflush(stdout);
        char once[] = "once";
        char* args[] = {argv[0], once, folder.data(), extension.data(), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, args, environ) != 0) return 1;
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}
