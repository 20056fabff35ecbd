#pragma once
// With PIN_RASTERISERS=1 in the environment, each of llvmpipe's rasteriser threads
// ("llvmpipe-N") is held to a core of its own among those the process may use. On two cores
// the kernel at times runs both rasterisers on one core, taking turns, while the other core
// idles (seen with perf sched): a frame then takes up to twice its time whatever it draws.
// Pinned, the figures measure the drawing rather than where the threads happened to land.
// Both the game's benches and the independent floor pin alike. Call once a GL context is up.

#include <dirent.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace mb::bench {

inline bool pin_rasterisers_asked() {
    const char* value = std::getenv("PIN_RASTERISERS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The number of threads pinned.
inline int pin_rasterisers() {
    if (!pin_rasterisers_asked()) return 0;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &allowed)) cores.push_back(core);
    }
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr || cores.empty()) return 0;
    int pinned = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::string name;
        std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"),
                     name);
        constexpr std::string_view prefix = "llvmpipe-";
        if (name.rfind(prefix, 0) != 0) continue;
        const int index = std::atoi(name.c_str() + prefix.size());
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cores[static_cast<std::size_t>(index) % cores.size()], &one);
        if (sched_setaffinity(std::atoi(entry->d_name), sizeof one, &one) == 0) ++pinned;
    }
    closedir(tasks);
    return pinned;
}

}  // namespace mb::bench
