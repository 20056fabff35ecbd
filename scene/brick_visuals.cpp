// The brick factory and the ghost effects: the shared pulse, the focus on the next ghost and
// the pop-in of placed bricks.

#include <algorithm>
#include <cmath>

#include "scene/brick_layers.hpp"
#include "scene/stud_culling.hpp"
#include "scene/stud_mesh.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

constexpr float kBodyRoughness = 0.26f;
constexpr float kGhostAlpha = 0.42f;
constexpr float kGhostStudAlpha = 0.55f;
constexpr float kSlopeTiltDegrees = 18.0f;
// Dark face edges make neighbouring bricks of one colour read as separate bricks.
constexpr float kBodyEdgeShade = 0.32f;
constexpr float kFocusScale = 1.06f;
// The next ghost stays this much more opaque than the common pulse, so it stands out while
// every ghost keeps breathing in phase.
constexpr float kFocusAlphaLift = 0.2f;

bool starts_with(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

float pulse_alpha(float time) {
    return 0.38f + 0.14f * std::sin(4.2f * time);
}

// The factory itself; `outset` moves every face of the body and studs out by that much.
BrickVisual make_brick(const std::string& type, const std::string& color, bool ghost,
                       float outset) {
    auto root = std::make_shared<mb::Node3D>("Brick");
    const auto [cells_w, cells_d] = Main::_brick_type_size(type, 0);
    const float width = static_cast<float>(cells_w) * BRICK_UNIT;
    const float depth = static_cast<float>(cells_d) * BRICK_UNIT;
    const float height = Main::_brick_height_for_type(type);

    auto body = std::make_shared<mb::MeshInstance3D>("Body");
    body->mesh = mb::Mesh::box(glm::vec3(width, height, depth) + 2.0f * outset);
    if (type == "slope") body->rotation_degrees = {0.0f, 0.0f, kSlopeTiltDegrees};
    root->add_child(body);

    auto material = std::make_shared<mb::Material>();
    material->roughness = kBodyRoughness;
    const glm::vec4 rgba = brick_color(color);
    if (ghost) {
        material->transparent = true;
        material->albedo = {rgba.x, rgba.y, rgba.z, kGhostAlpha};
    } else {
        material->albedo = rgba;
    }
    material->edge_shade = kBodyEdgeShade;
    body->material = material;

    if (!starts_with(type, "tile") && type != "slope") {
        for (int i = 0; i < cells_w; ++i) {
            for (int k = 0; k < cells_d; ++k) {
                auto stud = std::make_shared<mb::MeshInstance3D>("Stud");
                const float radius = BRICK_UNIT * 0.16f + outset;
                stud->mesh = stud_mesh(radius, STUD_HEIGHT + 2.0f * outset);
                stud->material = material->duplicate();
                stud->material->edge_shade = 0.0f;  // a cylinder's seam is no edge
                if (ghost) stud->material->albedo.w = kGhostStudAlpha;
                stud->position = {-width / 2.0f + (static_cast<float>(i) + 0.5f) * BRICK_UNIT,
                                  height / 2.0f + STUD_HEIGHT / 2.0f,
                                  -depth / 2.0f + (static_cast<float>(k) + 0.5f) * BRICK_UNIT};
                root->add_child(stud);
            }
        }
    }
    return BrickVisual{root, body, material, ghost, root};
}

}  // namespace

bool BrickVisual::present() const {
    auto node = root.lock();
    return node && !node->is_queued_for_deletion() && node->parent() != nullptr;
}

BrickVisual Main::_create_brick_mesh_instance(const std::string& type, const std::string& color,
                                              bool ghost) {
    return make_brick(type, color, ghost, 0.0f);
}

// A solid's layer among the current model's bricks that share faces; ghosts keep their
// exact size, since their look and picking go by it.
int Main::_brick_draw_layer(const BrickDef& brick) const {
    const std::vector<BrickDef> bricks = bricks_in_build_order(current_model);
    const auto found = std::find_if(bricks.begin(), bricks.end(), [&brick](const BrickDef& b) {
        return b.type == brick.type && b.color == brick.color && b.gx == brick.gx &&
               b.gy == brick.gy && b.gz == brick.gz && b.rot == brick.rot;
    });
    if (found == bricks.end()) return 0;
    return coplanar_layers({bricks.begin(), found + 1}).back();
}

// Builds a visual for a brick record, at its place and turn, under the given group.
BrickVisual Main::_place_brick_visual(const BrickDef& brick, bool ghost, mb::Node3D* parent) {
    const float outset =
        ghost ? 0.0f : static_cast<float>(_brick_draw_layer(brick)) * kBrickLayerOutset;
    BrickVisual visual = make_brick(brick.type, brick.color, ghost, outset);
    auto root = visual.root.lock();
    root->position = _brick_world_pos(brick.gx, brick.gy, brick.gz, brick.type, brick.rot);
    root->rotation_degrees = {0.0f, static_cast<float>(brick.rot), 0.0f};
    if (parent) parent->add_child(root);
    // Without a group the visual is dropped here and the record reads as gone.
    visual.unattached.reset();
    return visual;
}

void Main::_pulse_ghost(const BrickVisual& visual) {
    if (auto body = visual.body.lock(); body && visual.present()) body->scale = glm::vec3(1.0f);
}

void Main::_update_ghost_pulse(float delta) {
    // Under an open menu or the preview the ghosts hold still: seen through the menu their
    // pulse changes a pixel by a level or two, and would redraw the whole screen every frame.
    const auto shown = [](const mb::Control* c) { return c && c->is_visible_in_tree(); };
    if (shown(content_menu_panel) || shown(image_preview_panel)) return;
    ghost_pulse_time += delta;
    const float pulse = pulse_alpha(ghost_pulse_time);
    const GhostRef next = _next_unplaced_ghost();
    for (const GhostRef& ghost : ghost_bricks) {
        if (ghost->placed || !ghost->node.present() || !ghost->node.material) continue;
        const float lift = ghost == next ? kFocusAlphaLift : 0.0f;
        ghost->node.material->albedo.w = pulse + lift;
    }
}

void Main::_update_ghost_focus() {
    const GhostRef next = _next_unplaced_ghost();
    const int next_order = next ? next->order_index : -1;
    for (const GhostRef& ghost : ghost_bricks) {
        if (!ghost->node.present()) continue;
        const bool is_next = ghost->order_index == next_order;
        if (ghost->node.material) ghost->node.material->albedo.w = is_next ? 0.68f : 0.36f;
        if (auto body = ghost->node.body.lock())
            body->scale = glm::vec3(is_next ? kFocusScale : 1.0f);
    }
}

void Main::_start_pop_in(const BrickVisual& solid) {
    platform_.tweens().scale_stages(solid.root, {{glm::vec3(1.12f), 0.11f, mb::Ease::back_in_out},
                                                 {glm::vec3(1.0f), 0.10f, mb::Ease::linear}});
}

void Main::_update_stud_culling() {
    if (!solid_root || !build_root) return;
    auto state = stud_cover_state(*solid_root);
    if (state == stud_cover_seen) return;
    stud_cover_seen = std::move(state);
    std::vector<mb::Node3D*> plate_studs;
    for (const auto& child : build_root->children()) {
        if (child->name == "BaseplateStud") plate_studs.push_back(child.get());
    }
    cull_covered_studs(*solid_root, plate_studs);
}

}  // namespace marbleton
