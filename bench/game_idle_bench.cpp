// What a still screen costs: the game left on a finished level, then on the Gallery, through
// its own frame loop (Platform::run, paced as the game is) on a real window, beside the bare
// SDL2 + GLES3 program waiting for events (bench_bare_window idle) over the same time. CPU is
// the process's, all threads (llvmpipe's included), as a percentage of one core.
//
//   bench_game_idle_bench [seconds]    each screen measured over that many seconds (default 5)
//                                      after two seconds to settle
//
// SDL_VIDEODRIVER picks the window system: offscreen (default) or x11 (under xvfb-run).

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/frame_timing.hpp"
#include "platform/app/platform.hpp"
#include "platform/app/sdl_backend.hpp"
#include "tests/support/game_harness.hpp"

namespace {

constexpr double kSettleSeconds = 2.0;

struct Still {
    double cpu_percent = 0.0;
    double frames_per_second = 0.0;
};

double seconds_now() {
    return mb::bench::wall_now_ms() / 1000.0;
}

// Samples at the first frame after the settling time and at the first one after the measured
// time, then asks the loop to end: a still loop runs few frames, so the window is what the
// samples say it was, not what was planned.
Still measure_screen(bool gallery, double seconds) {
    marbleton::testing::TempFolder user;
    auto owned = std::make_unique<mb::SdlBackend>(
        mb::GlWindowOptions{{540, 960}, "Marbleton idle bench", false, true});
    mb::SdlBackend& backend = *owned;
    mb::Platform platform(std::move(owned), std::make_unique<mb::SystemClock>(),
                          mb::FileRoots{MARBLETON_SOURCE_DIR, user.path()},
                          mb::Platform::default_font_path());
    marbleton::Main game(platform);
    const double start = seconds_now();
    double sampled_at = 0.0;
    double sampled_cpu = 0.0;
    int sampled_frames = 0;
    Still still;
    bool set_up = false;
    platform.start({[&] { game.on_start(); },
                    [&](float dt) {
                        game.on_frame(dt);
                        const double now = seconds_now();
                        if (!set_up && now - start > 0.2) {
                            set_up = true;
                            game.completed_level_ids.push_back("1");
                            game._start_level(1);  // opens finished, its picture showing
                            if (gallery) {
                                game.saved_gallery_paths.assign(game.background_image_paths.begin(),
                                                                game.background_image_paths.end());
                                game._on_gallery_pressed();
                            }
                        }
                        if (sampled_at == 0.0 && now - start > kSettleSeconds) {
                            sampled_at = now;
                            sampled_cpu = mb::bench::cpu_now_ms();
                            sampled_frames = backend.presented_frames();
                        } else if (sampled_at > 0.0 && now - sampled_at >= seconds &&
                                   still.frames_per_second == 0.0) {
                            const double wall = now - sampled_at;
                            still.cpu_percent =
                                (mb::bench::cpu_now_ms() - sampled_cpu) / (wall * 10.0);
                            still.frames_per_second =
                                (backend.presented_frames() - sampled_frames) / wall + 1e-9;
                            SDL_Event quit{};
                            quit.type = SDL_QUIT;
                            SDL_PushEvent(&quit);
                        }
                    },
                    [&](const mb::InputEvent& e) { game.on_input(e); }});
    platform.run();
    return still;
}

// The bare program waiting for events over the same time, as it measures itself.
double bare_cpu_percent(const std::string& self, double seconds) {
    const std::string command =
        (std::filesystem::path(self).parent_path() / "bench_bare_window").string() + " idle " +
        std::to_string(seconds);
    FILE* pipe = popen(command.c_str(), "r");
    double first_frame = 0.0;
    long peak = 0;
    double percent = -1.0;
    if (pipe == nullptr) return percent;
    if (std::fscanf(pipe, "%lf %ld %lf", &first_frame, &peak, &percent) != 3) percent = -1.0;
    pclose(pipe);
    return percent;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::printf("video driver %s, %.0f s a screen\n", std::getenv("SDL_VIDEODRIVER"), seconds);
    std::printf("%-28s %10s %14s\n", "screen", "CPU %", "frames/s");
    for (const bool gallery : {false, true}) {
        const Still still = measure_screen(gallery, seconds);
        std::printf("%-28s %10.2f %14.2f\n", gallery ? "Gallery" : "finished level",
                    still.cpu_percent, still.frames_per_second);
    }
    std::printf("%-28s %10.2f %14s\n", "bare program, waiting", bare_cpu_percent(argv[0], seconds),
                "-");
    return 0;
}
