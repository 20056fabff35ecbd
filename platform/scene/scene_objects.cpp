// Lights and the perspective camera: directions, falloff, view/projection and screen rays.

#include "platform/scene/scene_objects.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace mb {

namespace {

// The mat3 drops the translation but keeps scale, so the result is divided by its length: a z
// scale of 2 gives a vector of length 2. A zero scale along z leaves no direction to normalize,
// and world -z stands in.
glm::vec3 global_forward(const Node3D& node) {
    const glm::vec3 d = glm::mat3(node.global_transform()) * glm::vec3(0.0f, 0.0f, -1.0f);
    const float len = glm::length(d);
    return len > 0.0f ? d / len : glm::vec3(0.0f, 0.0f, -1.0f);
}

}  // namespace

glm::vec3 DirectionalLight3D::direction() const {
    return global_forward(*this);
}

float OmniLight3D::attenuation_at(float distance) const {
    if (range <= 0.0f || distance >= range) return 0.0f;
    if (distance <= 0.0f) return 1.0f;
    const float x = distance / range;
    const float window = 1.0f - x * x * x * x;
    return window * window / std::max(distance, 1.0f);
}

glm::mat4 Camera3D::view_matrix() const {
    return glm::inverse(global_transform());
}

glm::mat4 Camera3D::projection_matrix(float aspect) const {
    return glm::perspective(glm::radians(fov_degrees), aspect, near_plane, far_plane);
}

Ray Camera3D::ray_through(const glm::vec2& screen_point, const glm::vec2& viewport_size) const {
    const glm::mat4 world = global_transform();
    const glm::vec3 origin(world[3]);
    if (viewport_size.x <= 0.0f || viewport_size.y <= 0.0f) return {origin, global_forward(*this)};
    // Pixel coordinates as given: (0, 0) is the top-left corner, the centre is size / 2.
    const float ndc_x = 2.0f * screen_point.x / viewport_size.x - 1.0f;
    const float ndc_y = 1.0f - 2.0f * screen_point.y / viewport_size.y;
    const float tan_half = std::tan(glm::radians(fov_degrees) * 0.5f);
    const float aspect = viewport_size.x / viewport_size.y;
    // A point one unit in front of the camera, in camera space. With an 800 by 600 viewport and a
    // 90 degree fov, pixel (600, 150) has ndc (0.5, 0.5) and lands at (0.667, 0.5, -1).
    const glm::vec3 on_plane(ndc_x * tan_half * aspect, ndc_y * tan_half, -1.0f);
    // Through the full transform, so that a scaled camera agrees with its view matrix.
    const glm::vec3 direction = glm::vec3(world * glm::vec4(on_plane, 1.0f)) - origin;
    return {origin, glm::normalize(direction)};
}

bool Camera3D::unproject(const glm::vec3& world, const glm::vec2& viewport_size,
                         glm::vec2& out) const {
    if (viewport_size.x <= 0.0f || viewport_size.y <= 0.0f) return false;
    const glm::vec4 clip = projection_matrix(viewport_size.x / viewport_size.y) * view_matrix() *
                           glm::vec4(world, 1.0f);
    // w is the depth in front of the camera; dividing by a negative one would mirror the point.
    // out keeps its old value on failure, while a point merely outside the viewport still
    // succeeds.
    if (clip.w <= 0.0f) return false;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    out = {(ndc.x + 1.0f) * 0.5f * viewport_size.x, (1.0f - ndc.y) * 0.5f * viewport_size.y};
    return true;
}

}  // namespace mb
