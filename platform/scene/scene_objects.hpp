#pragma once
// Concrete scene nodes: mesh objects, lights and the perspective camera.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/material.hpp"
#include "platform/scene/mesh.hpp"
#include "platform/scene/node3d.hpp"

namespace mb {

class MeshInstance3D : public Node3D {
  public:
    using Node3D::Node3D;
    MeshPtr mesh;
    MaterialPtr material;
};

class DirectionalLight3D : public Node3D {
  public:
    using Node3D::Node3D;
    glm::vec3 color{1.0f};
    float energy = 1.0f;
    // Shines along the node's -z axis.
    glm::vec3 direction() const;
};

class OmniLight3D : public Node3D {
  public:
    using Node3D::Node3D;
    glm::vec3 color{1.0f};
    float energy = 1.0f;
    float range = 5.0f;  // no light at and beyond this distance
    // Light spreads with distance (1/d beyond one unit) and fades out smoothly to 0 at range:
    // (1 - (d/r)^4)^2 / max(d, 1).
    float attenuation_at(float distance) const;
};

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;  // unit length
};

class Camera3D : public Node3D {
  public:
    using Node3D::Node3D;
    float fov_degrees = 70.0f;  // vertical
    float near_plane = 0.05f;
    float far_plane = 200.0f;

    glm::mat4 view_matrix() const;
    glm::mat4 projection_matrix(float aspect) const;
    // Ray from the camera through a screen point in pixels (origin top-left, y down).
    Ray ray_through(const glm::vec2& screen_point, const glm::vec2& viewport_size) const;
    // Screen pixel of a world point; false when it lies behind the camera.
    bool unproject(const glm::vec3& world, const glm::vec2& viewport_size, glm::vec2& out) const;
};

// What the renderer draws: a root node, the current camera and the environment.
struct Scene {
    std::shared_ptr<Node3D> root = std::make_shared<Node3D>("SceneRoot");
    Handle<Camera3D> camera;
    glm::vec4 background_top{0.62f, 0.76f, 0.88f, 1.0f};
    glm::vec4 background_bottom{0.86f, 0.91f, 0.95f, 1.0f};
    glm::vec3 ambient_color{1.0f};
    float ambient_energy = 0.25f;
};

}  // namespace mb
