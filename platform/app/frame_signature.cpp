// See frame_signature.hpp. A 64-bit multiply-and-fold hash over every value that reaches the
// renderer; it costs tens of microseconds for the largest scene, far less than a frame.

#include "platform/app/frame_signature.hpp"

#include <cstring>
#include <type_traits>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace mb {
namespace {

// Folds values one at a time into a running state, so their order counts as well as their content.
// Every overload ends in the 64-bit one.
class Hasher {
  public:
    void add(std::uint64_t value) {
        state_ = (state_ ^ value) * 0x9E3779B97F4A7C15ull;
        // A multiplication carries changes only towards the higher bits; the shift brings them
        // back down, so that the next value meets a mixed state.
        state_ ^= state_ >> 29;
    }
    // memcpy rather than std::bit_cast, which emscripten's libc++ does not have yet.
    void add(float value) {
        // Hashes the bit pattern, so 0.0 and -0.0 differ although they compare equal.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        add(std::uint64_t{bits});
    }
    void add(bool value) { add(std::uint64_t{value ? 1u : 0u}); }
    void add(int value) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); }
    void add(unsigned value) { add(std::uint64_t{value}); }
    template <int N>
    void add(const glm::vec<N, float>& v) {
        for (int i = 0; i < N; ++i) add(v[i]);
    }
    void add(const glm::mat4& m) {
        for (int c = 0; c < 4; ++c) add(m[c]);
    }
    void add(const TexturePtr& texture) {
        if (!texture) {
            add(std::uint64_t{0});
            return;
        }
        add(texture->serial());
        // The serial alone would miss a texture that keeps its identity while its revision moves
        // on.
        add(texture->revision());
    }
    template <class... T>
    void add_all(const T&... values) {
        (add(values), ...);
    }
    std::uint64_t value() const { return state_; }

  private:
    // Must not be zero: from a zero state, added zeros would leave no trace.
    std::uint64_t state_ = 0xCBF29CE484222325ull;
};

// A material property that changes the picture has to be listed here, or a change to it leaves the
// signature as it was.
void add_material(Hasher& h, const Material& m) {
    h.add_all(m.albedo, m.texture, m.transparent, m.unshaded, m.double_sided, m.roughness,
              m.edge_shade);
}

// Tags keep a node of one kind from hashing like a node of another with the same numbers.
enum Tag : std::uint64_t { node_tag = 1, mesh_tag, light_tag, omni_tag, end_tag };

void add_node(Hasher& h, const Node3D& node) {
    // Skips the whole subtree, so changes below a hidden node or one queued for deletion do not
    // alter the signature.
    if (!node.visible || node.is_queued_for_deletion()) return;
    h.add_all(std::uint64_t{node_tag}, node.position, node.rotation_degrees, node.scale);
    if (const auto* object = dynamic_cast<const MeshInstance3D*>(&node)) {
        h.add(std::uint64_t{mesh_tag});
        // The mesh counts by its serial alone, not by its vertices; no mesh counts as 0.
        h.add(object->mesh ? object->mesh->serial() : 0);
        if (object->material) add_material(h, *object->material);
    } else if (const auto* sun = dynamic_cast<const DirectionalLight3D*>(&node)) {
        h.add_all(std::uint64_t{light_tag}, sun->color, sun->energy);
    } else if (const auto* omni = dynamic_cast<const OmniLight3D*>(&node)) {
        h.add_all(std::uint64_t{omni_tag}, omni->color, omni->energy, omni->range);
    }
    for (const auto& child : node.children()) add_node(h, *child);
    // Closes the node's child list. Without it, a node B inside A would hash like B following A as
    // a sibling.
    h.add(std::uint64_t{end_tag});
}

void add_scene(Hasher& h, const Scene& scene) {
    h.add_all(scene.background_top, scene.background_bottom, scene.ambient_color,
              scene.ambient_energy);
    if (const Camera3D* camera = scene.camera.get()) {
        // The global transform also covers movement of the camera's parents, whether or not the
        // camera hangs below the scene root.
        h.add_all(camera->global_transform(), camera->fov_degrees, camera->near_plane,
                  camera->far_plane);
    }
    if (scene.root) add_node(h, *scene.root);
}

void add_command(Hasher& h, const DrawCommand& command) {
    // The variant index keeps commands with equal numbers apart, and is all that is hashed for a
    // kind without a branch below.
    h.add(static_cast<std::uint64_t>(command.index()));
    std::visit(
        [&h](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, DrawRect>) {
                h.add_all(c.position, c.size, c.fill, c.corner_radius, c.border_color,
                          c.border_width);
            } else if constexpr (std::is_same_v<T, DrawImage>) {
                h.add_all(c.position, c.size, c.texture, c.uv_min, c.uv_max, c.tint);
            } else if constexpr (std::is_same_v<T, DrawClipPush>) {
                h.add_all(c.position, c.size);
            }
        },
        command);
}

}  // namespace

// Commands are hashed in list order, so two overlapping rectangles that swap places give another
// signature. The viewport goes in too, since a resize changes the picture even when scene and UI
// stay the same.
std::uint64_t frame_signature(const Scene& scene, const DrawList& ui, glm::ivec2 viewport) {
    Hasher h;
    h.add(viewport.x);
    h.add(viewport.y);
    add_scene(h, scene);
    for (const DrawCommand& command : ui.commands) add_command(h, command);
    return h.value();
}

}  // namespace mb
