#pragma once
// Sorts raw finger reports into the touch events the game sees, so that a two-finger pinch
// never also acts as a tap or a drag. A finger's press is held back until it is known not to
// start a pinch: it goes out when the finger lifts (a tap) or has moved past a small slop (a
// drag); meanwhile a TouchHoldEvent tells the UI to show the press. A second finger turns the
// contact into a pinch: a held press is dropped, a press already sent ends as a cancelled release,
// and until every finger has lifted the fingers' movement arrives only as PinchEvents.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/base/input_event.hpp"

namespace mb {

class TouchGestures {
  public:
    void finger_down(std::int64_t finger, glm::vec2 position, std::vector<InputEvent>& out);
    void finger_move(std::int64_t finger, glm::vec2 position, glm::vec2 relative,
                     std::vector<InputEvent>& out);
    void finger_up(std::int64_t finger, glm::vec2 position, std::vector<InputEvent>& out);

    // How far a lone finger moves before it is a drag, in the positions' pixels.
    float slop = 10.0f;

  private:
    struct Finger {
        std::int64_t id = 0;
        glm::vec2 start{0.0f};
        glm::vec2 position{0.0f};
        bool sent = false;  // its press went out
    };
    Finger* find(std::int64_t finger);
    float spread() const;  // between the first two fingers
    void send_press(Finger& f, std::vector<InputEvent>& out);

    std::vector<Finger> fingers_;  // in the order they landed
    bool pinching_ = false;
    float last_spread_ = 0.0f;
};

}  // namespace mb
