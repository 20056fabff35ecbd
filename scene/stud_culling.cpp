// Hides studs that lie inside a brick above them; see stud_culling.hpp.

#include "scene/stud_culling.hpp"

#include <array>
#include <cmath>
#include <optional>

#include <glm/glm.hpp>

#include "platform/scene/scene_objects.hpp"

namespace marbleton {
namespace {

// Containment is tested with this much slack: faces that touch count as covering.
constexpr float kSlack = 1e-4f;

struct Box {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

bool at_rest(const mb::Node3D& brick) {
    return glm::all(glm::lessThan(glm::abs(brick.scale - glm::vec3(1.0f)), glm::vec3(1e-4f)));
}

bool in_play(const mb::Node3D& node) {
    return node.visible && !node.is_queued_for_deletion();
}

// A turn by quarter turns only (each axis maps onto an axis), so that the box stays exact.
bool axis_aligned(const glm::mat4& m) {
    for (int column = 0; column < 3; ++column) {
        int large = 0;
        for (int row = 0; row < 3; ++row) {
            const float value = std::abs(m[column][row]);
            if (value > 1e-4f && std::abs(value - 1.0f) > 1e-4f) return false;
            if (value > 0.5f) ++large;
        }
        if (large != 1) return false;
    }
    return true;
}

// The mesh's bounds in the space `to_space` leads to, when they stay a box there.
std::optional<Box> box_in(const mb::MeshInstance3D& object, const glm::mat4& to_space) {
    if (!object.mesh || !axis_aligned(to_space)) return std::nullopt;
    const glm::vec3 a = glm::vec3(to_space * glm::vec4(object.mesh->aabb_min(), 1.0f));
    const glm::vec3 b = glm::vec3(to_space * glm::vec4(object.mesh->aabb_max(), 1.0f));
    return Box{glm::min(a, b), glm::max(a, b)};
}

bool contains(const Box& outer, const Box& inner) {
    return glm::all(glm::lessThanEqual(outer.min - kSlack, inner.min)) &&
           glm::all(glm::lessThanEqual(inner.max, outer.max + kSlack));
}

struct Brick {
    const mb::Node3D* root = nullptr;
    glm::mat4 to_space{1.0f};  // from the brick's root to the space of `solids`' parent
    std::optional<Box> body;
};

const mb::MeshInstance3D* body_of(const mb::Node3D& root) {
    for (const auto& child : root.children()) {
        if (child->name == "Body") return dynamic_cast<const mb::MeshInstance3D*>(child.get());
    }
    return nullptr;
}

std::vector<Brick> bricks_in_play(const mb::Node3D& solids) {
    std::vector<Brick> bricks;
    for (const auto& child : solids.children()) {
        if (!in_play(*child)) continue;
        Brick brick{child.get(), solids.local_transform() * child->local_transform(), {}};
        const mb::MeshInstance3D* body = body_of(*child);
        if (body && in_play(*body) && at_rest(*child)) {
            brick.body = box_in(*body, brick.to_space * body->local_transform());
        }
        bricks.push_back(brick);
    }
    return bricks;
}

// The stud's part above `floor` (its own brick's top) lies inside one of the bodies.
bool covered(const Box& stud, float floor, const std::vector<Brick>& bricks) {
    Box visible = stud;
    visible.min.y = std::max(stud.min.y, floor);
    if (visible.min.y >= visible.max.y) return true;
    for (const Brick& brick : bricks) {
        if (brick.body && contains(*brick.body, visible)) return true;
    }
    return false;
}

void cull(mb::Node3D& stud, const glm::mat4& to_space, float floor,
          const std::vector<Brick>& bricks) {
    const auto* object = dynamic_cast<const mb::MeshInstance3D*>(&stud);
    const std::optional<Box> box = object ? box_in(*object, to_space) : std::nullopt;
    stud.visible = !(box && covered(*box, floor, bricks));
}

}  // namespace

void cull_covered_studs(const mb::Node3D& solids, const std::vector<mb::Node3D*>& plate_studs) {
    const std::vector<Brick> bricks = bricks_in_play(solids);
    for (mb::Node3D* stud : plate_studs) cull(*stud, stud->local_transform(), 0.0f, bricks);
    for (const Brick& brick : bricks) {
        for (const auto& child : brick.root->children()) {
            if (child->name != "Stud") continue;
            if (!brick.body) {
                child->visible = true;  // moving, or not a box: nothing of it is hidden
                continue;
            }
            cull(*child, brick.to_space * child->local_transform(), brick.body->max.y, bricks);
        }
    }
}

std::vector<std::pair<const mb::Node3D*, bool>> stud_cover_state(const mb::Node3D& solids) {
    std::vector<std::pair<const mb::Node3D*, bool>> state;
    for (const auto& child : solids.children()) {
        if (in_play(*child)) state.emplace_back(child.get(), at_rest(*child));
    }
    return state;
}

}  // namespace marbleton
