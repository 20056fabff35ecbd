// One walk over the node tree for a frame; see scene_collect.hpp.

#include "platform/gfx/scene_collect.hpp"

#include <glm/glm.hpp>

namespace mb {

namespace {

// Holds references to the view, the fallback material and the output, so it must not outlive the
// collect_scene call that makes it.
struct Walk {
    const glm::mat4& view;
    const Material& fallback;
    CollectedScene& out;
    bool found_directional = false;

    // Depth first, a parent before its children, which is what makes "first light found" mean
    // first in tree order. Returning ahead of the loop drops the whole subtree of a hidden node.
    void visit(const Node3D& node, const glm::mat4& parent) {
        if (!node.visible || node.is_queued_for_deletion()) return;
        const glm::mat4 global = parent * node.local_transform();
        if (const auto* object = dynamic_cast<const MeshInstance3D*>(&node)) {
            add_object(*object, global);
        } else if (const auto* sun = dynamic_cast<const DirectionalLight3D*>(&node)) {
            add_directional(*sun, global);
        } else if (const auto* omni = dynamic_cast<const OmniLight3D*>(&node)) {
            add_omni(*omni, global);
        }
        for (const auto& child : node.children()) visit(*child, global);
    }

    void add_object(const MeshInstance3D& object, const glm::mat4& global) {
        if (!object.mesh || object.mesh->indices().empty()) return;
        const Material* material = object.material ? object.material.get() : &fallback;
        // Blending at alpha 0 leaves every pixel as it was (the hidden level picture).
        if (material->transparent && material->albedo.w <= 0.0f) {
            if (material->texture) out.hidden_textures.push_back(material->texture.get());
            return;
        }
        const glm::vec3 centre = (object.mesh->aabb_min() + object.mesh->aabb_max()) * 0.5f;
        // View space looks along negative z, so a centre at z = -5 gets depth 5 and one behind the
        // camera a negative depth.
        const float depth = -(view * global * glm::vec4(centre, 1.0f)).z;
        auto& list = material->transparent ? out.blended : out.opaque;
        list.push_back({object.mesh.get(), material, global, depth});
    }

    void add_directional(const DirectionalLight3D& light, const glm::mat4& global) {
        if (found_directional) return;
        found_directional = true;
        // The light shines along the node's local -z: an unrotated node gives (0, 0, -1).
        // Normalising removes any scale from the node and its parents.
        out.lighting.directional_direction = glm::normalize(-glm::vec3(global[2]));
        out.lighting.directional_color = light.color * light.energy;
    }

    void add_omni(const OmniLight3D& light, const glm::mat4& global) {
        // A light without range is passed over here, before it can use up one of the slots.
        if (out.lighting.omni.size() >= SceneLighting::kMaxOmniLights || light.range <= 0.0f) {
            return;
        }
        out.lighting.omni.push_back(
            {glm::vec3(global[3]), light.color * light.energy, light.range});
    }
};

}  // namespace

// The items keep plain pointers to meshes, materials and textures, the fallback included, so these
// must live until the frame is drawn.
void collect_scene(const Scene& scene, const glm::mat4& view, const Material& fallback,
                   CollectedScene& out) {
    out.opaque.clear();
    out.blended.clear();
    out.hidden_textures.clear();
    out.lighting = SceneLighting{};
    out.lighting.ambient = scene.ambient_color * scene.ambient_energy;
    if (!scene.root) return;
    Walk walk{view, fallback, out};
    walk.visit(*scene.root, glm::mat4(1.0f));
}

}  // namespace mb
