#pragma once
// Surface settings of a mesh object. A material may be shared by many objects; duplicate()
// gives an independent copy (texture shared).

#include <memory>

#include <glm/vec4.hpp>

#include "platform/base/texture.hpp"

namespace mb {

struct Material {
    glm::vec4 albedo{1.0f};    // base colour with alpha; multiplied by the texture
    TexturePtr texture;        // optional
    bool transparent = false;  // alpha blending; drawn after opaque objects, back to front
    bool unshaded = false;     // no lighting: albedo (x texture) as is
    bool double_sided = false;
    float roughness = 1.0f;  // 0 glossy .. 1 matte
    // Darkens each face toward its edges (by face texture coordinates, about a pixel and a
    // half wide) by this fraction: box faces read as separate faces and bricks as bricks.
    float edge_shade = 0.0f;

    std::shared_ptr<Material> duplicate() const { return std::make_shared<Material>(*this); }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace mb
