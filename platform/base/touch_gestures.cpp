/*
 * Turns finger reports into game events through one list of fingers and a pinch flag that all
 * three entry points share. A finger has to go down before its moves and its lift count; reports
 * for an unknown finger are dropped. Until a second finger lands, a press waits in the list for
 * finger_move() or finger_up() to send it. From then on only the first two fingers in the list
 * drive pinch events, until the list is empty.
 */
#include "platform/base/touch_gestures.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

namespace mb {
namespace {

// Fingers closer than this give no usable ratio of spreads.
constexpr float kMinSpread = 1.0f;

}  // namespace

// The pointer goes into fingers_, so it is good only until a finger is added or erased.
TouchGestures::Finger* TouchGestures::find(std::int64_t finger) {
    const auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                 [finger](const Finger& f) { return f.id == finger; });
    return it == fingers_.end() ? nullptr : &*it;
}

float TouchGestures::spread() const {
    return fingers_.size() < 2 ? 0.0f : glm::distance(fingers_[0].position, fingers_[1].position);
}

// Both events carry the landing point, so a tap or drag begins where the finger first touched.
void TouchGestures::send_press(Finger& f, std::vector<InputEvent>& out) {
    out.emplace_back(TouchHoldEvent{f.id, f.start, false});
    out.emplace_back(TouchEvent{f.id, f.start, true});
    f.sent = true;
}

void TouchGestures::finger_down(std::int64_t finger, glm::vec2 position,
                                std::vector<InputEvent>& out) {
    if (const Finger* f = find(finger)) finger_up(finger, f->position, out);  // a lift we missed
    if (!fingers_.empty() && !pinching_) {
        pinching_ = true;
        for (Finger& f : fingers_) {
            if (f.sent) {
                out.emplace_back(TouchEvent{f.id, f.position, false, true});
            } else {
                out.emplace_back(TouchHoldEvent{f.id, f.start, false});
            }
            f.sent = false;
        }
    }
    if (!pinching_) out.emplace_back(TouchHoldEvent{finger, position, true});
    fingers_.push_back({finger, position, position, false});
    // Measured afresh whenever the fingers change, so the next scale never compares two different
    // pairs.
    last_spread_ = spread();
}

void TouchGestures::finger_move(std::int64_t finger, glm::vec2 position, glm::vec2 relative,
                                std::vector<InputEvent>& out) {
    Finger* f = find(finger);
    if (!f) return;  // landed before we were listening
    f->position = position;
    if (pinching_) {
        const float now = spread();
        const bool of_the_pair = f - fingers_.data() < 2;  // a third finger changes nothing
        // A spread going from 100 to 120 gives scale 1.2. The lower bound also keeps the division
        // away from zero.
        if (of_the_pair && now >= kMinSpread && last_spread_ >= kMinSpread)
            out.emplace_back(PinchEvent{(fingers_[0].position + fingers_[1].position) * 0.5f,
                                        now / last_spread_});
        last_spread_ = now;
        return;
    }
    if (!f->sent) {
        // With slop 10, a finger from (0, 0) sends nothing at (6, 0); at (12, 0) it sends the
        // press at (0, 0) and a drag by (12, 0).
        if (glm::distance(position, f->start) <= slop) return;
        send_press(*f, out);
        relative = position - f->start;  // the drag keeps the movement made within the slop
    }
    out.emplace_back(TouchDragEvent{finger, position, relative});
}

void TouchGestures::finger_up(std::int64_t finger, glm::vec2 position,
                              std::vector<InputEvent>& out) {
    Finger* f = find(finger);
    if (!f) return;
    if (!pinching_) {
        if (!f->sent) send_press(*f, out);
        out.emplace_back(TouchEvent{finger, position, false});
    }
    fingers_.erase(fingers_.begin() + (f - fingers_.data()));
    // A finger left over from a pinch keeps the flag set, so it cannot become a tap or drag.
    if (fingers_.empty()) pinching_ = false;
    last_spread_ = spread();
}

}  // namespace mb
