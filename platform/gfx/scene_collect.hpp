#pragma once
// Gathers what a frame of the scene needs from the node tree in one walk: the visible mesh
// objects with their global transforms and view depth (split into opaque and blended), and
// the lights. Hidden subtrees and nodes queued for removal are skipped, as
// is_visible_in_tree() would, and so are blended objects at alpha 0, which would change no
// pixel. An object without a material uses `fallback`.

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/scene_objects.hpp"

namespace mb {

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    float depth = 0.0f;  // distance in front of the camera of the mesh's bounding-box centre
};

struct OmniLightState {
    glm::vec3 position{0.0f};
    glm::vec3 color{0.0f};  // energy included
    float range = 0.0f;
};

// At most one directional light (the first found) and kMaxOmniLights omni lights (the first
// ones in tree order) take part.
struct SceneLighting {
    static constexpr std::size_t kMaxOmniLights = 4;
    glm::vec3 ambient{0.0f};
    glm::vec3 directional_direction{0.0f, -1.0f, 0.0f};  // where the light travels
    glm::vec3 directional_color{0.0f};                   // zero without a directional light
    std::vector<OmniLightState> omni;
};

struct CollectedScene {
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> blended;
    // Textures of blended objects at alpha 0: not drawn now, likely to fade in later.
    std::vector<const Texture*> hidden_textures;
    SceneLighting lighting;
};

// Fills `out` (cleared first; its storage is reused from frame to frame).
void collect_scene(const Scene& scene, const glm::mat4& view, const Material& fallback,
                   CollectedScene& out);

}  // namespace mb
