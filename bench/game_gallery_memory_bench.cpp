// The Gallery with 10 saved 4096 x 4096 JPEGs (or PNGs), opened, drawn until every row has its
// picture, and closed, twice, on a real GLES context (SDL's offscreen driver). Frames are paced
// to 60 Hz as on a display. For each opening: the main thread's longest frame, the frames and the
// time until the last thumbnail showed, and the peak memory of the process.
//
// Two ways to open, alternated in one run, each measurement in a fresh process so that peaks do
// not mix: "sync" decodes every new row on the main thread while the menu opens, as the game did
// before its thumbnails were decoded off the main thread; "async" is the game as it is.
//
//   bench_game_gallery_memory_bench [png]   3 measurements of each way (JPEG, or PNG)
//   bench_game_gallery_memory_bench once DIR EXT sync|async   one measurement, pictures in DIR

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "bench/bench_pictures.hpp"
#include "packs/picture_textures.hpp"
#include "tests/support/game_harness.hpp"

extern char** environ;

namespace {

using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;
using marbleton::testing::TempFolder;

constexpr int kRows = 10;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kMaxFrames = 60 * 120;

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

// What the Gallery's rows did before: each decoded its thumbnail on the main thread as it was
// built. Loaded here through the same cache and at the same side, the rows then find them.
void decode_rows_on_main_thread(GameHarness& h) {
    marbleton::Main& game = h.game();
    const int side = marbleton::picture_side_for(112.0f, h.platform().ui_scale());
    for (const mb::Json& path : game.saved_gallery_paths) {
        marbleton::load_picture_texture(game.picture_cache, h.platform().files(),
                                        path.get<std::string>(), side);
    }
}

bool thumbnails_under_way(marbleton::Main& game) {
    return !game.gallery_pending_thumbnails.empty() || game.picture_cache.decodes_under_way() > 0;
}

struct Opening {
    double longest_frame_ms = 0.0;
    int frames = 0;
    double all_shown_ms = 0.0;
};

// Opens the Gallery inside a frame, as a press does, and runs paced frames until every row
// shows its picture.
Opening open_gallery(GameHarness& h, bool sync) {
    marbleton::Main& game = h.game();
    Opening opening;
    const double started = bench::now_ms();
    for (bool first = true; first || thumbnails_under_way(game); first = false) {
        const double frame_start = bench::now_ms();
        if (first) {
            if (sync) decode_rows_on_main_thread(h);
            game._on_gallery_pressed();
        }
        h.step_frame();
        const double frame_end = bench::now_ms();
        const double frame_ms = frame_end - frame_start;
        opening.all_shown_ms = frame_end - started;
        opening.longest_frame_ms = std::max(opening.longest_frame_ms, frame_ms);
        if (++opening.frames >= kMaxFrames) break;
        if (frame_ms < kFrameMs) {
            std::this_thread::sleep_for(
                std::chrono::duration<double, std::milli>(kFrameMs - frame_ms));
        }
    }
    return opening;
}

int measure_once(const char* resources, const std::string& extension, bool sync) {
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
    std::printf("%-5s start peak %.0f MiB;", sync ? "sync" : "async", started);
    for (int open = 1; open <= 2; ++open) {
        const Opening opening = open_gallery(h, sync);
        std::printf(" open %d: longest frame %.0f ms, %d frames, all shown %.0f ms, peak %.0f MiB;",
                    open, opening.longest_frame_ms, opening.frames, opening.all_shown_ms,
                    bench::peak_rss_mib());
        game._close_content_menu();
        h.step_frame();
        h.step_frame();
    }
    std::printf(" %.0f MiB after closing\n", bench::current_rss_mib());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no display needed, children inherit it
    if (argc > 4 && std::strcmp(argv[1], "once") == 0) {
        return measure_once(argv[2], argv[3], std::strcmp(argv[4], "sync") == 0);
    }
    std::string extension = argc > 1 && std::strcmp(argv[1], "png") == 0 ? "png" : "jpg";
    // The pictures are made here, so that making them counts in no child's peak.
    const TempFolder resources;
    write_photos(resources.path(), extension);
    std::string folder = resources.path().string();
    for (int run = 0; run < 6; ++run) {
        std::fflush(stdout);
        char once[] = "once";
        std::string way = run % 2 == 0 ? "sync" : "async";
        char* args[] = {argv[0], once, folder.data(), extension.data(), way.data(), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, args, environ) != 0) return 1;
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}
