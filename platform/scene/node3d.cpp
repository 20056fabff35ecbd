// Scene-graph structure, removal and transforms of Node3D.

#include "platform/scene/node3d.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace mb {

namespace {

// Below this, a look direction counts as parallel to the up vector.
constexpr float kParallelEpsilon = 1e-6f;

// Euler angles (degrees) of a pure rotation matrix decomposed as Ry * Rx * Rz.
glm::vec3 degrees_from_rotation(const glm::mat3& r) {
    // Column-major: r[col][row].
    const float sin_x = std::clamp(-r[2][1], -1.0f, 1.0f);
    const float x = std::asin(sin_x);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sin_x) < 1.0f - 1e-6f) {
        y = std::atan2(r[2][0], r[2][2]);
        z = std::atan2(r[0][1], r[1][1]);
    } else {
        // Looking straight up or down: only y + z is defined; keep z at 0.
        y = std::atan2(-r[0][2], r[0][0]);
    }
    return glm::degrees(glm::vec3(x, y, z));
}

}  // namespace

glm::mat4 rotation_from_degrees(const glm::vec3& degrees) {
    const glm::vec3 rad = glm::radians(degrees);
    const glm::mat4 identity(1.0f);
    return glm::rotate(identity, rad.y, glm::vec3(0.0f, 1.0f, 0.0f)) *
           glm::rotate(identity, rad.x, glm::vec3(1.0f, 0.0f, 0.0f)) *
           glm::rotate(identity, rad.z, glm::vec3(0.0f, 0.0f, 1.0f));
}

Node3D::~Node3D() {
    // Only children held elsewhere survive this; they must not point back at us.
    for (const auto& child : children_) {
        if (child.use_count() > 1) {
            child->parent_ = nullptr;
            child->set_free_queue(nullptr);
        }
    }
}

void Node3D::add_child(const std::shared_ptr<Node3D>& child) {
    if (!child) return;
    // Refuse cycles: a node cannot become a child of itself or of its own descendant.
    for (const Node3D* n = this; n; n = n->parent_) {
        if (n == child.get()) return;
    }
    // The argument may be a reference into the old parent's child list; keep our own copy.
    const std::shared_ptr<Node3D> keep = child;
    if (keep->parent_) keep->parent_->remove_child(keep.get());
    keep->parent_ = this;
    children_.push_back(keep);
    keep->set_free_queue(free_queue_);
}

void Node3D::remove_child(Node3D* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Keep it alive until the list is consistent again; it may be the last reference.
    const std::shared_ptr<Node3D> keep = std::move(*it);
    children_.erase(it);
    keep->parent_ = nullptr;
    keep->set_free_queue(nullptr);
}

Node3D* Node3D::find_child(std::string_view child_name, bool recursive) const {
    for (const auto& child : children_) {
        if (child->name == child_name) return child.get();
        if (recursive) {
            if (Node3D* found = child->find_child(child_name, true)) return found;
        }
    }
    return nullptr;
}

void Node3D::queue_free() {
    if (queued_for_deletion_) return;
    queued_for_deletion_ = true;
    if (!free_queue_) {
        // No frame to wait for: detach now. This may destroy *this, so touch nothing after.
        if (parent_) parent_->remove_child(this);
        return;
    }
    // The queue holds no ownership; if the node has gone by the flush there is nothing to do.
    // The detach removes the node from whatever parent it has at flush time, so a node that was
    // moved after queue_free still leaves the tree.
    std::weak_ptr<Node3D> weak = weak_from_this();
    free_queue_->call([weak] {
        if (auto node = weak.lock()) {
            if (node->parent_) node->parent_->remove_child(node.get());
        }
    });
}

bool Node3D::is_visible_in_tree() const {
    for (const Node3D* n = this; n; n = n->parent_) {
        if (!n->visible || n->queued_for_deletion_) return false;
    }
    return true;
}

glm::mat4 Node3D::local_transform() const {
    return glm::translate(glm::mat4(1.0f), position) * rotation_from_degrees(rotation_degrees) *
           glm::scale(glm::mat4(1.0f), scale);
}

glm::mat4 Node3D::global_transform() const {
    glm::mat4 m = local_transform();
    for (const Node3D* n = parent_; n; n = n->parent_) m = n->local_transform() * m;
    return m;
}

glm::vec3 Node3D::global_position() const {
    return glm::vec3(global_transform()[3]);
}

void Node3D::look_at(const glm::vec3& target, const glm::vec3& up) {
    // Work in the parent's space, where rotation_degrees lives.
    glm::vec3 local_target = target;
    glm::vec3 local_up = up;
    if (parent_) {
        const glm::mat4 to_parent = glm::inverse(parent_->global_transform());
        local_target = glm::vec3(to_parent * glm::vec4(target, 1.0f));
        local_up = glm::mat3(to_parent) * up;
    }
    const glm::vec3 d = local_target - position;
    if (glm::dot(d, d) < kParallelEpsilon * kParallelEpsilon) return;
    const glm::vec3 forward = glm::normalize(d);
    glm::vec3 right = glm::cross(forward, local_up);
    if (glm::dot(right, right) < kParallelEpsilon) {
        // Parallel to up: yaw stays 0 and the node pitches straight up or down.
        const float horizontal = std::sqrt(forward.x * forward.x + forward.z * forward.z);
        const float yaw = horizontal > kParallelEpsilon ? std::atan2(-forward.x, -forward.z) : 0.0f;
        rotation_degrees = glm::degrees(glm::vec3(std::atan2(forward.y, horizontal), yaw, 0.0f));
        return;
    }
    right = glm::normalize(right);
    const glm::vec3 true_up = glm::cross(right, forward);
    rotation_degrees = degrees_from_rotation(glm::mat3(right, true_up, -forward));
}

void Node3D::set_free_queue(FreeQueue* queue) {
    free_queue_ = queue;
    for (const auto& child : children_) child->set_free_queue(queue);
}

}  // namespace mb
