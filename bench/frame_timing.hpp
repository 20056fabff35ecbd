#pragma once
// Timing of rendered frames on the offscreen GLES context, shared by the render benchmarks:
// wall time and CPU time of all threads (llvmpipe's included, steadier than wall time) per
// frame, after a few warm-up frames that compile shader variants and upload meshes.

#include <GLES3/gl3.h>  // only GL: the floor programs link nothing of the game
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace mb::bench {

struct FrameCost {
    double wall_ms = 0.0;
    double cpu_ms = 0.0;
    double best_wall_ms = 0.0;  // the fastest frame: least disturbed by other work on the machine
};

inline double wall_now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double cpu_now_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Means over `frames` calls of draw (which renders and swaps), each finished with glFinish:
// llvmpipe works asynchronously, and the pixels are what counts.
inline FrameCost time_frames(int frames, const std::function<void()>& draw,
                             int warm_up_frames = 2) {
    FrameCost total;
    double best = 0.0;
    for (int frame = 0; frame < warm_up_frames + frames; ++frame) {
        const double wall_start = wall_now_ms();
        const double cpu_start = cpu_now_ms();
        draw();
        glFinish();
        if (frame >= warm_up_frames) {
            const double wall = wall_now_ms() - wall_start;
            best = frame == warm_up_frames ? wall : std::min(best, wall);
            total.wall_ms += wall;
            total.cpu_ms += cpu_now_ms() - cpu_start;
        }
    }
    return {total.wall_ms / frames, total.cpu_ms / frames, best};
}

}  // namespace mb::bench
