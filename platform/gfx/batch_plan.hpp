#pragma once
// Orders mesh objects for drawing and cuts the order into instanced batches. Objects batch
// when they share geometry and every material setting but the base colour, which is drawn per
// instance. Opaque objects: each batch front to back, batches by their nearest object, so that
// the depth test rejects hidden work early. Blended objects: strictly back to front; only
// neighbours in that order batch, so blending stays correct.

#include <cstddef>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/base/texture.hpp"

namespace mb {

struct BatchKey {
    const void* geometry = nullptr;  // the GPU copy of the mesh
    const Texture* texture = nullptr;
    bool unshaded = false;
    bool double_sided = false;
    float roughness = 1.0f;
    float edge_shade = 0.0f;

    bool operator==(const BatchKey&) const = default;
};

struct PlannedItem {
    BatchKey key;
    float depth = 0.0f;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
};

struct Batch {
    BatchKey key;
    std::size_t first = 0;  // into the reordered items
    std::size_t count = 0;
};

// Both reorder `items` in place and return the batches over them in drawing order.
std::vector<Batch> plan_opaque_batches(std::vector<PlannedItem>& items);
std::vector<Batch> plan_blended_batches(std::vector<PlannedItem>& items);

}  // namespace mb
