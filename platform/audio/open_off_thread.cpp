/*
 * Starts the given work on a new thread kept in the caller's slot; a joinable thread already there
 * is joined by the assignment.
 */
#include "platform/audio/open_off_thread.hpp"

#include <utility>

namespace mb {

void open_off_thread(std::jthread& slot, std::function<void()> open) {
    slot = std::jthread(std::move(open));
}

}  // namespace mb
