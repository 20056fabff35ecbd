// The floor of the start-up and idle figures: SDL2 and GLES3 and nothing else (it links only
// SDL2 and libGLESv2). It opens a 540x960 window with a GLES 3.0 context, clears, swaps and
// prints the time of that first frame (CLOCK_MONOTONIC, ms) and its peak RSS (KiB).
//
//   bench_bare_window            the first frame, then exit (bench_startup spawns it)
//   bench_bare_window idle SECS  then wait for events for SECS seconds, as a still game should,
//                                and print the CPU of that wait (all threads, % of one core)
//
// SDL's video driver comes from SDL_VIDEODRIVER (offscreen when unset).

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double monotonic_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          540, 960, SDL_WINDOW_OPENGL);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    glClearColor(0.4f, 0.6f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::printf("%.3f %ld\n", monotonic_ms(), peak_rss_kib());
    std::fflush(stdout);
    if (argc > 2 && std::strcmp(argv[1], "idle") == 0) {
        const double from = monotonic_ms();
        const double cpu_from = cpu_ms();
        const double until = from + std::atof(argv[2]) * 1000.0;
        for (double now = monotonic_ms(); now < until; now = monotonic_ms()) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(until - now) + 1) &&
                event.type == SDL_QUIT) {
                break;
            }
        }
        std::printf("%.3f\n", (cpu_ms() - cpu_from) / (monotonic_ms() - from) * 100.0);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
