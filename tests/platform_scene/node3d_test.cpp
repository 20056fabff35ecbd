// Scene-graph structure, removal through the free queue, and transforms.

#include "platform/scene/node3d.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include <glm/mat3x3.hpp>
#include "tests/platform_scene/vec_expect.hpp"

namespace mb {
namespace {

// Checks how Node3D composes transforms, how nodes are moved, found and hidden in a tree, and how
// queued removal ends a node's life. Rotations are compared with vectors worked out by hand, while
// the tree tests look at parent links, child lists and visibility. The removal tests watch nodes
// through Handle, which does not keep them alive, so a dead handle shows that the last owner has
// let go. With a queue attached, queue_free only marks the node and queue.run() detaches it;
// without one, the node is detached at once.
glm::vec3 rotate(const glm::vec3& degrees, const glm::vec3& v) {
    return glm::mat3(rotation_from_degrees(degrees)) * v;
}

struct RotationCase {
    glm::vec3 degrees;
    glm::vec3 input;
    glm::vec3 expected;  // worked out by hand: z turn first, then x, then y
};

// The y turn of 45 degrees maps x to (x + z) / r2 and z to (z - x) / r2. In the second case (1/2,
// 3/4, r3/4) therefore becomes about (0.660, 0.75, -0.047).
TEST(Rotation, ComposesYThenXThenZ) {
    const float r3 = std::sqrt(3.0f);
    const float r2 = std::sqrt(2.0f);
    const RotationCase cases[] = {
        // x turn sends +z to -y, then the y turn leaves -y alone. (X after Y would give +x.)
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
        // z: (1,0,0) -> (1/2, r3/2, 0); x: -> (1/2, 3/4, r3/4); y: mixes x and z.
        {{30, 45, 60}, {1, 0, 0}, {(0.5f + r3 / 4) / r2, 0.75f, (r3 / 4 - 0.5f) / r2}},
        // z: (0,1,0) -> (-r3/2, 1/2, 0); x: -> (-r3/2, r3/4, 1/4); y: mixes x and z.
        {{30, 45, 60}, {0, 1, 0}, {(0.25f - r3 / 2) / r2, r3 / 4, (0.25f + r3 / 2) / r2}},
        // The main light's turn shines along this direction.
        {{-42, -28, 0}, {0, 0, -1}, {0.349f, -0.669f, -0.656f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z);
        expect_near(rotate(c.degrees, c.input), c.expected, 1e-3f);
    }
}

TEST(Transform, ChildComposesParent) {
    auto parent = std::make_shared<Node3D>("parent");
    parent->position = {1, 2, 3};
    parent->rotation_degrees = {0, 90, 0};
    parent->scale = glm::vec3(2.0f);
    auto child = parent->make_child<Node3D>("child");
    child->position = {1, 0, 0};
    auto grandchild = child->make_child<Node3D>("grandchild");
    grandchild->position = {0, 0, 1};

    // Scaled by 2 then turned +90 about y: +x becomes -z, +z becomes +x.
    expect_near(child->global_position(), {1, 2, 1});
    // In the parent's space the grandchild sits at (1, 0, 1). Scaling gives (2, 0, 2), the turn
    // gives (2, 0, -2), and adding the parent's position (1, 2, 3) gives (3, 2, 1).
    expect_near(grandchild->global_position(), {3, 2, 1});
    const glm::mat4 composed = parent->global_transform() * child->local_transform();
    // Columns 0 to 2 are the scaled axes and column 3 is the translation, so this compares
    // everything but the constant bottom row.
    for (int col = 0; col < 4; ++col) {
        expect_near(glm::vec3(child->global_transform()[col]), glm::vec3(composed[col]));
    }
}

TEST(Tree, AddChildMovesAndRefusesCycles) {
    auto a = std::make_shared<Node3D>("a");
    auto b = std::make_shared<Node3D>("b");
    auto child = a->make_child<Node3D>("child");
    // Moving the child erases the list entry this argument refers to, so the move must not rely on
    // that entry once the old parent has let go.
    b->add_child(a->children().front());  // a reference into a's own list
    EXPECT_TRUE(a->children().empty());
    ASSERT_EQ(b->children().size(), 1u);
    EXPECT_EQ(child->parent(), b.get());

    // Parents own their children through shared pointers, so a loop would keep both nodes alive
    // for good, and a walk up the parents would never end.
    child->add_child(b);  // b is child's parent: would make a loop
    EXPECT_TRUE(child->children().empty());
    EXPECT_EQ(b->parent(), nullptr);
}

// The nested "target" wins over the one directly under root because the whole branch of "first" is
// searched before root's next child. Passing false limits the search to direct children.
TEST(Tree, FindChildSearchesDepthFirst) {
    auto root = std::make_shared<Node3D>("root");
    auto first = root->make_child<Node3D>("first");
    auto deep = first->make_child<Node3D>("target");
    auto shallow = root->make_child<Node3D>("target");
    EXPECT_EQ(root->find_child("target"), deep.get());
    EXPECT_EQ(root->find_child("target", false), shallow.get());
    EXPECT_EQ(root->find_child("missing"), nullptr);
}

// The parent dies at the end of the inner block and has to clear the child's parent pointer;
// otherwise the visibility walk would go through a destroyed node.
TEST(Tree, ChildHeldElsewhereOutlivesParent) {
    auto child = std::make_shared<Node3D>("child");
    {
        auto parent = std::make_shared<Node3D>("parent");
        parent->add_child(child);
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(child->is_visible_in_tree());
}

TEST(Visibility, HiddenAncestorHidesSubtree) {
    auto root = std::make_shared<Node3D>();
    auto group = root->make_child<Node3D>();
    auto leaf = group->make_child<Node3D>();
    EXPECT_TRUE(leaf->is_visible_in_tree());
    group->visible = false;
    EXPECT_FALSE(leaf->is_visible_in_tree());
    EXPECT_TRUE(root->is_visible_in_tree());
}

// The root keeps a plain pointer to the queue. The queue is declared first, so it is destroyed
// after the root and that pointer stays valid throughout.
class QueueFree : public testing::Test {
  protected:
    QueueFree() { root->set_free_queue(&queue); }
    FreeQueue queue;
    std::shared_ptr<Node3D> root = std::make_shared<Node3D>("root");
};

TEST_F(QueueFree, HidesAtOnceAndDetachesAtFlush) {
    Handle<Node3D> node = root->make_child<Node3D>("node");
    node->queue_free();
    EXPECT_TRUE(node->is_queued_for_deletion());
    EXPECT_FALSE(node->is_visible_in_tree());
    // Until the flush the node keeps its place in the child list, although it already counts as
    // hidden.
    EXPECT_EQ(root->children().size(), 1u);
    EXPECT_TRUE(node.alive());

    queue.run();
    EXPECT_TRUE(root->children().empty());
    EXPECT_FALSE(node.alive());
    EXPECT_EQ(node.get(), nullptr);
}

TEST_F(QueueFree, FreesWholeSubtree) {
    // Built off-tree, then attached: the queue reaches every descendant.
    auto group = std::make_shared<Node3D>("group");
    Handle<Node3D> leaf = group->make_child<Node3D>()->make_child<Node3D>("leaf");
    root->add_child(group);
    // The queue was set on the root alone, so attaching the group has to pass it down to nodes
    // that were already in place below.
    EXPECT_EQ(leaf->free_queue(), &queue);
    Handle<Node3D> group_handle = group;
    // Dropping the test's own reference leaves the tree as the only owner; otherwise the group
    // would outlive the flush and its handle would stay alive.
    group.reset();

    group_handle->queue_free();
    EXPECT_FALSE(leaf->is_visible_in_tree());
    queue.run();
    EXPECT_FALSE(group_handle.alive());
    EXPECT_FALSE(leaf.alive());
}

// The sibling shows that a second request does not take another child out of the list by mistake.
TEST_F(QueueFree, TwiceIsHarmless) {
    auto keep = root->make_child<Node3D>("keep");
    Handle<Node3D> node = root->make_child<Node3D>("node");
    node->queue_free();
    node->queue_free();
    queue.run();
    EXPECT_FALSE(node.alive());
    ASSERT_EQ(root->children().size(), 1u);
    EXPECT_EQ(root->children().front(), keep);
}

// A queued removal is final: moving the node before the flush does not save it.
TEST_F(QueueFree, MovedBeforeFlushIsStillRemoved) {
    auto other = root->make_child<Node3D>("other");
    Handle<Node3D> node = root->make_child<Node3D>("node");
    node->queue_free();
    // lock() yields a temporary owner that is gone after this statement, so only the tree holds
    // the node when the queue runs.
    other->add_child(node.lock());
    EXPECT_FALSE(node->is_visible_in_tree());
    queue.run();
    EXPECT_TRUE(other->children().empty());
    EXPECT_FALSE(node.alive());
}

TEST(QueueFreeWithoutQueue, DetachesAtOnce) {
    auto root = std::make_shared<Node3D>();
    Handle<Node3D> node = root->make_child<Node3D>();
    // The tree holds the only reference, so the node no longer exists when this call returns and
    // must not be used again.
    node->queue_free();
    EXPECT_TRUE(root->children().empty());
    EXPECT_FALSE(node.alive());
}

TEST(LookAt, PointsMinusZAtTargetWithoutRoll) {
    auto parent = std::make_shared<Node3D>();
    parent->position = {1, -2, 0.5f};
    parent->rotation_degrees = {10, 35, -20};
    const glm::vec3 target{-1, 0.5f, -2};
    const glm::vec3 from_positions[] = {{2, 5, 6}, {-3, -1, -8}, {0, 0, 3}};
    for (const glm::vec3& from : from_positions) {
        for (const bool nested : {false, true}) {
            SCOPED_TRACE(testing::Message() << "nested " << nested << " from " << from.x);
            auto node = std::make_shared<Node3D>();
            if (nested) parent->add_child(node);
            // Place it at `from` in world space.
            node->position =
                nested ? glm::vec3(glm::inverse(parent->global_transform()) * glm::vec4(from, 1.0f))
                       : from;
            node->look_at(target);
            const glm::mat3 world(node->global_transform());
            expect_near(glm::normalize(world * glm::vec3(0, 0, -1)), glm::normalize(target - from));
            // Under the tilted parent the node may need a turn about z of its own to come out
            // level in the world, so a zero z angle is expected only without a parent.
            if (!nested) {
                EXPECT_NEAR(node->rotation_degrees.z, 0.0f, 1e-3f);
            }
            EXPECT_NEAR((world * glm::vec3(1, 0, 0)).y, 0.0f, 1e-4f);  // x axis level: no roll
            if (nested) parent->remove_child(node.get());
        }
    }
}

// Looking straight down is the special case where the view direction is parallel to the y axis, so
// a cross product of the two has no length to build a side axis from. Only the direction is
// checked.
TEST(LookAt, StraightDown) {
    Node3D node;
    node.position = {0, 5, 0};
    node.look_at({0, 0, 0});
    expect_near(glm::mat3(node.global_transform()) * glm::vec3(0, 0, -1), {0, -1, 0});
}

}  // namespace
}  // namespace mb
