// Mesh primitives. All faces wind counter-clockwise seen from outside (front faces); uv (0, 0)
// is the top-left of a face seen from outside with v growing downwards, matching images stored
// top row first.

#include "platform/scene/mesh.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace mb {

namespace {

// Appends a rectangle centred at `centre` spanning ±right and ±up (half extents). `normal` is
// the unit direction of cross(right, up), given so that a flat box still gets normals.
void add_rectangle(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices,
                   const glm::vec3& centre, const glm::vec3& right, const glm::vec3& up,
                   const glm::vec3& normal) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({centre - right + up, normal, {0.0f, 0.0f}});  // top-left
    vertices.push_back({centre + right + up, normal, {1.0f, 0.0f}});  // top-right
    vertices.push_back({centre + right - up, normal, {1.0f, 1.0f}});  // bottom-right
    vertices.push_back({centre - right - up, normal, {0.0f, 1.0f}});  // bottom-left
    for (std::uint32_t i : {0u, 3u, 2u, 0u, 2u, 1u}) indices.push_back(base + i);
}

// Appends a flat disc (triangle fan) at height y; facing +y when `up`, else -y.
void add_cap(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices, float radius,
             float y, int segments, bool up) {
    if (radius <= 0.0f) return;
    const glm::vec3 normal(0.0f, up ? 1.0f : -1.0f, 0.0f);
    const auto centre = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({{0.0f, y, 0.0f}, normal, {0.5f, 0.5f}});
    for (int i = 0; i < segments; ++i) {
        const float angle =
            glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        vertices.push_back({{radius * s, y, radius * c},
                            normal,
                            {0.5f + 0.5f * s, 0.5f + (up ? 0.5f : -0.5f) * c}});
    }
    for (int i = 0; i < segments; ++i) {
        const auto a = centre + 1 + static_cast<std::uint32_t>(i);
        const auto b = centre + 1 + static_cast<std::uint32_t>((i + 1) % segments);
        // Angle grows from +z towards +x: counter-clockwise seen from above.
        if (up) {
            indices.insert(indices.end(), {centre, a, b});
        } else {
            indices.insert(indices.end(), {centre, b, a});
        }
    }
}

}  // namespace

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : vertices_(std::move(vertices)), indices_(std::move(indices)) {
    if (vertices_.empty()) return;
    aabb_min_ = aabb_max_ = vertices_.front().position;
    for (const Vertex& v : vertices_) {
        aabb_min_ = glm::min(aabb_min_, v.position);
        aabb_max_ = glm::max(aabb_max_, v.position);
    }
}

std::shared_ptr<Mesh> Mesh::box(const glm::vec3& size) {
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 x(h.x, 0.0f, 0.0f);
    const glm::vec3 y(0.0f, h.y, 0.0f);
    const glm::vec3 z(0.0f, 0.0f, h.z);
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve(24);
    indices.reserve(36);
    // Side faces keep +y as their up; the top's up is -z and the bottom's +z.
    const glm::vec3 ux(1.0f, 0.0f, 0.0f);
    const glm::vec3 uy(0.0f, 1.0f, 0.0f);
    const glm::vec3 uz(0.0f, 0.0f, 1.0f);
    add_rectangle(vertices, indices, z, x, y, uz);
    add_rectangle(vertices, indices, -z, -x, y, -uz);
    add_rectangle(vertices, indices, x, -z, y, ux);
    add_rectangle(vertices, indices, -x, z, y, -ux);
    add_rectangle(vertices, indices, y, x, -z, uy);
    add_rectangle(vertices, indices, -y, x, z, -uy);
    return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
}

std::shared_ptr<Mesh> Mesh::cylinder(float top_radius, float bottom_radius, float height,
                                     int radial_segments) {
    const int segments = std::max(radial_segments, 3);
    const float top = height * 0.5f;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    // Side: one column more than segments so the texture seam gets its own vertices.
    // The outward normal of a sloped side tilts up by the radius change over the height.
    for (int i = 0; i <= segments; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        const float angle = glm::two_pi<float>() * u;
        const glm::vec3 radial(std::sin(angle), 0.0f, std::cos(angle));
        glm::vec3 normal = radial * height + glm::vec3(0.0f, bottom_radius - top_radius, 0.0f);
        normal = glm::dot(normal, normal) > 0.0f ? glm::normalize(normal) : radial;
        vertices.push_back({radial * top_radius + glm::vec3(0.0f, top, 0.0f), normal, {u, 0.0f}});
        vertices.push_back(
            {radial * bottom_radius + glm::vec3(0.0f, -top, 0.0f), normal, {u, 1.0f}});
    }
    for (int i = 0; i < segments; ++i) {
        const auto tl = static_cast<std::uint32_t>(2 * i);
        const auto bl = tl + 1;
        const auto tr = tl + 2;
        const auto br = tl + 3;
        indices.insert(indices.end(), {tl, bl, br, tl, br, tr});
    }
    add_cap(vertices, indices, top_radius, top, segments, true);
    add_cap(vertices, indices, bottom_radius, -top, segments, false);
    return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
}

std::shared_ptr<Mesh> Mesh::quad(const glm::vec2& size) {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    add_rectangle(vertices, indices, glm::vec3(0.0f), glm::vec3(size.x * 0.5f, 0.0f, 0.0f),
                  glm::vec3(0.0f, size.y * 0.5f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
}

}  // namespace mb
