#pragma once
// The 3D scene graph. A node owns its children (drawn and updated in the order added); game
// code keeps Handles, never owning pointers, to nodes that may be removed. Removal through
// queue_free hides the node at once and detaches it at the end of the frame.
//
// Conventions: right-handed, y up, cameras and lights look along local -z. Rotation is Euler
// angles in degrees composed as R = Ry * Rx * Rz; local transform = T * R * S.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/base/deferred_queue.hpp"
#include "platform/base/handle.hpp"

namespace mb {

class Node3D : public std::enable_shared_from_this<Node3D> {
  public:
    explicit Node3D(std::string node_name = {}) : name(std::move(node_name)) {}
    virtual ~Node3D();  // children that outlive it (held elsewhere) lose their parent
    Node3D(const Node3D&) = delete;
    Node3D& operator=(const Node3D&) = delete;

    std::string name;
    glm::vec3 position{0.0f};
    glm::vec3 rotation_degrees{0.0f};
    glm::vec3 scale{1.0f};
    bool visible = true;

    // Tree structure. add_child appends (draw order); a child that has a parent moves.
    void add_child(const std::shared_ptr<Node3D>& child);
    void remove_child(Node3D* child);  // immediate; prefer queue_free during play
    const std::vector<std::shared_ptr<Node3D>>& children() const { return children_; }
    Node3D* parent() const { return parent_; }
    Node3D* find_child(std::string_view child_name, bool recursive = true) const;

    // Hidden from now on, detached at the end of the frame (with its subtree).
    void queue_free();
    bool is_queued_for_deletion() const { return queued_for_deletion_; }
    // Visible, not queued for removal, and so are all its ancestors.
    bool is_visible_in_tree() const;

    glm::mat4 local_transform() const;
    glm::mat4 global_transform() const;
    glm::vec3 global_position() const;
    // Turns the node so that its -z axis points at target (y up unless parallel).
    void look_at(const glm::vec3& target, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

    // The free queue of the tree this node belongs to; set for a whole subtree when it is
    // attached under a root that has one.
    void set_free_queue(FreeQueue* queue);
    FreeQueue* free_queue() const { return free_queue_; }

    template <class T, class... Args>
    std::shared_ptr<T> make_child(Args&&... args) {
        auto child = std::make_shared<T>(std::forward<Args>(args)...);
        add_child(child);
        return child;
    }

  private:
    std::vector<std::shared_ptr<Node3D>> children_;
    Node3D* parent_ = nullptr;
    FreeQueue* free_queue_ = nullptr;
    bool queued_for_deletion_ = false;
};

using NodePtr = std::shared_ptr<Node3D>;

// R = Ry * Rx * Rz from Euler angles in degrees.
glm::mat4 rotation_from_degrees(const glm::vec3& degrees);

}  // namespace mb
