// Zoom beyond the framing: the framing looks at a model's footprint only, so the tops of tall
// models can stand above the screen. The wheel and a two-finger pinch move the build camera
// back along its line of sight, and in the showroom scale the orbit distance. Zooming never
// builds anything: it takes the event before the build routing sees it.

#include <algorithm>
#include <cmath>
#include <variant>

#include <glm/vec4.hpp>

#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Each wheel notch moves the camera by this factor; a pinch by its spread's.
constexpr float kWheelStep = 1.12f;
constexpr float kMaxBuildZoom = 2.0f;  // twice the framed distance
// Close enough to fill the screen with a small model, never inside a large one.
constexpr float kMinShowroomZoom = 0.6f;
constexpr float kMaxShowroomZoom = 2.0f;

// How much farther the camera should stand after the event; 0 when it is no zoom.
float distance_factor(const mb::InputEvent& event) {
    if (const auto* wheel = std::get_if<mb::MouseWheelEvent>(&event)) {
        return std::pow(kWheelStep, -wheel->delta.y);  // pushed away: closer
    }
    if (const auto* pinch = std::get_if<mb::PinchEvent>(&event)) {
        return pinch->scale > 0.0f ? 1.0f / pinch->scale : 1.0f;  // spread apart: closer
    }
    return 0.0f;
}

}  // namespace

bool Main::_handle_zoom_input(const mb::InputEvent& event) {
    const float factor = distance_factor(event);
    if (factor <= 0.0f) return false;
    if (showroom_mode) {
        // The orbit places the camera from this on the next frame.
        showroom_zoom = std::clamp(showroom_zoom * factor, kMinShowroomZoom, kMaxShowroomZoom);
    } else {
        build_zoom = std::clamp(build_zoom * factor, 1.0f, kMaxBuildZoom);
        _apply_build_zoom();
    }
    return true;
}

void Main::_apply_build_zoom() {
    if (!camera) return;
    const glm::vec3 forward =
        glm::vec3(mb::rotation_from_degrees(camera->rotation_degrees) * glm::vec4(0, 0, -1, 0));
    // The framed distance: from the framed place to where the line of sight meets the plate.
    const float framed_distance = forward.y < -1e-3f ? framed_camera_position.y / -forward.y
                                                     : glm::length(framed_camera_position);
    camera->position = framed_camera_position - forward * framed_distance * (build_zoom - 1.0f);
}

}  // namespace marbleton
