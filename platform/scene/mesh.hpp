#pragma once
// Triangle meshes with normals and texture coordinates. Primitives: box (centred), cylinder
// (centred, axis y, separate top and bottom radius), quad (centred in the xy plane, facing +z).
// A mesh is immutable once made; objects that share one are drawn instanced.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/base/object_serial.hpp"

namespace mb {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

class Mesh {
  public:
    Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

    static std::shared_ptr<Mesh> box(const glm::vec3& size);
    static std::shared_ptr<Mesh> cylinder(float top_radius, float bottom_radius, float height,
                                          int radial_segments = kDefaultRadialSegments);
    static std::shared_ptr<Mesh> quad(const glm::vec2& size);

    static constexpr int kDefaultRadialSegments = 24;

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    glm::vec3 aabb_min() const { return aabb_min_; }
    glm::vec3 aabb_max() const { return aabb_max_; }
    std::uint64_t serial() const { return serial_; }

    // Owned by the renderer: its GPU buffers, freed with the mesh.
    mutable std::shared_ptr<void> gpu;

  private:
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    glm::vec3 aabb_min_{0.0f};
    glm::vec3 aabb_max_{0.0f};
    std::uint64_t serial_ = next_object_serial();
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace mb
