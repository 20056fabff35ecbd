// Time to the first presented frame and peak memory: a bare SDL2 + GLES3 program (the floor:
// bench_bare_window beside this program, which links SDL2 and GLES only) beside the engine
// opening its window and beside the whole game (start handler and first frame), each in a
// fresh process, side by side in one run. All use SDL's offscreen driver so
// the figures do not depend on a display server. Each is measured with the shader caches cold
// (Mesa's and the game's program binaries in fresh empty folders, as at a player's first
// start) and warm (both filled by an earlier start, as at every later one).
//
//   bench_startup [runs]        every mode, cold and warm, 5 runs each: medians
//   bench_startup platform|game <program cache folder>   one measurement (for the parent)

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/gfx/gl.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/platform.hpp"
#include "platform/app/sdl_backend.hpp"
#include "scripts/main.hpp"

extern char** environ;

namespace {

double monotonic_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The engine alone, or the game on it: the game's resources, a fresh user folder (a first
// start), the program cache in the given folder.
int run_engine(bool with_game, const std::filesystem::path& program_cache) {
    const std::filesystem::path user = program_cache.parent_path() / "user";
    std::filesystem::create_directories(user);
    mb::RendererOptions renderer;
    renderer.program_cache = program_cache;
    auto backend = std::make_unique<mb::SdlBackend>(mb::GlWindowOptions{{540, 960}}, renderer);
    mb::Platform platform(std::move(backend), std::make_unique<mb::SystemClock>(),
                          mb::FileRoots{MARBLETON_SOURCE_DIR, user},
                          mb::Platform::default_font_path());
    std::unique_ptr<marbleton::Main> game;
    if (with_game) {
        game = std::make_unique<marbleton::Main>(platform);
        platform.start({[&] { game->on_start(); }, [&](float dt) { game->on_frame(dt); },
                        [&](const mb::InputEvent& e) { game->on_input(e); }});
    }
    platform.step_frame(0.0f);
    glFinish();
    std::printf("%.3f %ld\n", monotonic_ms(), peak_rss_kib());
    std::error_code ignored;
    std::filesystem::remove_all(user, ignored);
    return 0;
}

struct Sample {
    double first_frame_ms;
    long peak_kib;
};

// One child run; the caches live in `caches` (Mesa's below "mesa", the game's below
// "programs"), which the child's environment points Mesa at.
bool measure(const char* self, const char* mode, const std::filesystem::path& caches, Sample& out) {
    const bool bare = std::strcmp(mode, "bare") == 0;
    const std::string program =
        bare ? (std::filesystem::path(self).parent_path() / "bench_bare_window").string() : self;
    std::filesystem::create_directories(caches / "mesa");
    setenv("MESA_SHADER_CACHE_DIR", (caches / "mesa").c_str(), 1);
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    unsetenv("MESA_GLSL_CACHE_DISABLE");
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::string self_arg = program;
    std::string mode_arg = mode;
    std::string cache_arg = (caches / "programs").string();
    char* argv[] = {self_arg.data(), mode_arg.data(), cache_arg.data(), nullptr};
    if (bare) argv[1] = nullptr;
    const double start = monotonic_ms();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        return false;
    }
    char buffer[128] = {};
    ssize_t n = read(pipe_fds[0], buffer, sizeof buffer - 1);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double stamp = 0.0;
    long kib = 0;
    if (n <= 0 || std::sscanf(buffer, "%lf %ld", &stamp, &kib) != 2) return false;
    out = {stamp - start, kib};
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Median time and the highest peak of each mode's `runs` runs, the modes taking turns (bare,
// platform, game, bare, ...) so that a change in the machine's load falls on all of them alike.
bool measure_modes(const char* self, const std::vector<const char*>& modes, bool warm, int runs,
                   const std::filesystem::path& root, std::vector<Sample>& out) {
    auto caches_of = [&](const char* mode, int run) {
        return warm ? root / (std::string(mode) + "_warm")
                    : root / (std::string(mode) + "_cold_" + std::to_string(run));
    };
    Sample ignored{};
    for (const char* mode : modes) {
        if (warm && !measure(self, mode, caches_of(mode, 0), ignored)) return false;  // fills them
    }
    std::vector<std::vector<Sample>> samples(modes.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t m = 0; m < modes.size(); ++m) {
            Sample s{};
            if (!measure(self, modes[m], caches_of(modes[m], i), s)) return false;
            samples[m].push_back(s);
        }
    }
    out.clear();
    for (std::vector<Sample>& of_mode : samples) {
        std::sort(of_mode.begin(), of_mode.end(), [](const Sample& a, const Sample& b) {
            return a.first_frame_ms < b.first_frame_ms;
        });
        Sample median = of_mode[of_mode.size() / 2];
        for (const Sample& s : of_mode) median.peak_kib = std::max(median.peak_kib, s.peak_kib);
        out.push_back(median);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* mode : {"platform", "game"}) {
        if (argc > 2 && std::strcmp(argv[1], mode) == 0) {
            return run_engine(std::strcmp(mode, "game") == 0, argv[2]);
        }
    }

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("marbleton_bench_startup_" + std::to_string(getpid()));
    std::printf("%-10s %-6s %22s %16s %12s\n", "program", "caches", "first frame (ms, med)",
                "peak RSS (MiB)", "vs bare t/m");
    bool ok = true;
    const std::vector<const char*> modes{"bare", "platform", "game"};
    for (const bool warm : {false, true}) {
        std::vector<Sample> medians;
        if (!measure_modes(argv[0], modes, warm, runs, root, medians)) {
            std::fprintf(stderr, "a run failed\n");
            ok = false;
            break;
        }
        const Sample& bare = medians.front();
        for (std::size_t m = 0; m < modes.size(); ++m) {
            const Sample& s = medians[m];
            std::printf("%-10s %-6s %22.1f %16.1f %5.2fx %4.2fx\n", modes[m],
                        warm ? "warm" : "cold", s.first_frame_ms,
                        static_cast<double>(s.peak_kib) / 1024.0,
                        s.first_frame_ms / bare.first_frame_ms,
                        static_cast<double>(s.peak_kib) / static_cast<double>(bare.peak_kib));
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return ok ? 0 : 1;
}
