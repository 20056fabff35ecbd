// Time to the first presented frame and peak memory: a bare SDL2 + GLES3 program (the floor)
// beside the engine opening its window, each in a fresh process, side by side in one run.
// Both use SDL's offscreen driver so the figures do not depend on a display server.
//
//   bench_startup            runs both modes 5 times each and prints the medians
//   bench_startup bare|platform   one measurement (used by the parent run)

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

int run_bare() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window =
        SDL_CreateWindow("bare", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    glClearColor(0.4f, 0.6f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::printf("%.3f %ld\n", monotonic_ms(), peak_rss_kib());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

int run_platform() {
    auto dir = std::filesystem::temp_directory_path() / "marbleton_bench_startup";
    std::filesystem::create_directories(dir);
    auto backend = std::make_unique<mb::SdlBackend>(mb::GlWindowOptions{{540, 960}});
    mb::Platform platform(std::move(backend), std::make_unique<mb::SystemClock>(),
                          mb::FileRoots{dir.string(), dir.string()},
                          mb::Platform::default_font_path());
    platform.step_frame(0.0f);
    glFinish();
    std::printf("%.3f %ld\n", monotonic_ms(), peak_rss_kib());
    return 0;
}

struct Sample {
    double first_frame_ms;
    long peak_kib;
};

bool measure(const char* self, const char* mode, Sample& out) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::string self_arg = self;
    std::string mode_arg = mode;
    char* argv[] = {self_arg.data(), mode_arg.data(), nullptr};
    const double start = monotonic_ms();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "bare") == 0) return run_bare();
    if (argc > 1 && std::strcmp(argv[1], "platform") == 0) return run_platform();

    constexpr int kRuns = 5;
    std::printf("%-10s %22s %16s\n", "program", "first frame (ms, med)", "peak RSS (MiB)");
    for (const char* mode : {"bare", "platform"}) {
        std::vector<Sample> samples;
        for (int i = 0; i < kRuns; ++i) {
            Sample s{};
            if (!measure(argv[0], mode, s)) {
                std::fprintf(stderr, "%s run failed\n", mode);
                return 1;
            }
            samples.push_back(s);
        }
        std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
            return a.first_frame_ms < b.first_frame_ms;
        });
        long peak = 0;
        for (const Sample& s : samples) peak = std::max(peak, s.peak_kib);
        std::printf("%-10s %22.1f %16.1f\n", mode, samples[kRuns / 2].first_frame_ms,
                    static_cast<double>(peak) / 1024.0);
    }
    return 0;
}
