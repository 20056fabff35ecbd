// See stud_mesh.hpp.

#include "scene/stud_mesh.hpp"

#include <vector>

namespace marbleton {

std::shared_ptr<mb::Mesh> stud_mesh(float radius, float height) {
    const auto cylinder = mb::Mesh::cylinder(radius, radius, height, kStudSides);
    // The bottom cap comes last: its centre, its ring and its fan of triangles.
    std::vector<mb::Vertex> vertices = cylinder->vertices();
    std::vector<std::uint32_t> indices = cylinder->indices();
    vertices.resize(vertices.size() - (kStudSides + 1));
    indices.resize(indices.size() - 3 * kStudSides);
    return std::make_shared<mb::Mesh>(std::move(vertices), std::move(indices));
}

}  // namespace marbleton
