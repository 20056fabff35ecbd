#pragma once
// Shared by the picture benchmarks: large pictures written with libturbojpeg, a wall clock,
// medians and the process's peak memory.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/io/files.hpp"
#include "platform/io/png_save.hpp"
#include "tests/platform_io/image_test_pictures.hpp"

namespace bench {

inline double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

template <class Fn>
double time_ms(Fn&& fn) {
    const double start = now_ms();
    fn();
    return now_ms() - start;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double peak_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Resident now, from /proc: what is still held, where the peak also counts what was freed.
inline double current_rss_mib() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// A photo-like picture: smooth colour ramps with grain, so that it compresses like a photo
// (a few MiB at 4096 x 4096) rather than like a flat fill.
inline mb::Image photo_like(int side, std::uint32_t seed) {
    mb::Image image(side, side);
    std::uint32_t noise = seed * 2654435761u + 1u;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28) - 8;
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / side + grain, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / side + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(
                std::clamp(((x + y + int(seed) * 97) % 256) + grain, 0, 255));
            p[3] = 255;
        }
    }
    return image;
}

inline bool write_jpeg(const std::filesystem::path& file, const mb::Image& image) {
    std::filesystem::create_directories(file.parent_path());
    return mb::write_file(file, mb::test::jpeg_of(image));
}

inline bool write_png(const std::filesystem::path& file, const mb::Image& image) {
    std::filesystem::create_directories(file.parent_path());
    return mb::save_png(image, file);
}

}  // namespace bench
