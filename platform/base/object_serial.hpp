#pragma once
// A number no other object of the process gets: it tells a new picture or mesh from a freed
// one whose memory it took over, which an address cannot.

#include <atomic>
#include <cstdint>

namespace mb {

inline std::uint64_t next_object_serial() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace mb
