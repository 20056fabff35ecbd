#pragma once
// This process's memory as /proc/self/status gives it, for the benches' peak figures.

#include <fstream>
#include <string>
#include <string_view>

// A field such as "VmRSS:" or "VmHWM:", in KiB; 0 when it is not there.
inline long status_kib(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string name; status >> name;) {
        long kib = 0;
        if (name == key && status >> kib) return kib;
    }
    return 0;
}

// The peak resident size (VmHWM) starts again from the present one.
inline void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
