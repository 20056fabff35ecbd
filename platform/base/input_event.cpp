/*
 * Copies out the position of whichever event the variant holds, if its type has one.
 */
#include "platform/base/input_event.hpp"

namespace mb {

bool event_position(const InputEvent& event, glm::vec2& out) {
    return std::visit(
        [&out](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            // Chosen at compile time per type: KeyEvent and TextInputEvent have no position, so
            // out stays untouched.
            if constexpr (requires { e.position; }) {
                out = e.position;
                return true;
            } else {
                (void)sizeof(E);
                return false;
            }
        },
        event);
}

}  // namespace mb
