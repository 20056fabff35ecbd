// The 3D world: camera, picture backdrop, studded build plate, brick groups and lights;
// camera framing, the completion reveal and whole-model display.

#include <algorithm>
#include <cmath>

#include "scene/stud_mesh.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

constexpr float kRevealAlpha = 0.92f;
constexpr float kRevealSeconds = 1.35f;

template <class T>
T* add_named(mb::Node3D* parent, const char* name) {
    auto node = std::make_shared<T>(name);
    parent->add_child(node);
    return node.get();
}

mb::MaterialPtr lit_material(glm::vec4 color) {
    auto material = std::make_shared<mb::Material>();
    material->albedo = color;
    return material;
}

}  // namespace

void Main::_build_world() {
    mb::Scene& scene = platform_.scene();
    // The sky behind the plate: a calm blue that lets the green plate and bright bricks read.
    scene.background_top = {0.42f, 0.60f, 0.78f, 1.0f};
    scene.background_bottom = {0.80f, 0.87f, 0.93f, 1.0f};
    scene.ambient_color = {0.85f, 0.9f, 1.0f};
    scene.ambient_energy = 0.35f;

    world = add_named<mb::Node3D>(scene.root.get(), "World");

    camera = add_named<mb::Camera3D>(world, "Camera");
    camera->position = {0.0f, 3.2f, 7.5f};
    camera->rotation_degrees = {-22.0f, 0.0f, 0.0f};
    camera->fov_degrees = 48.0f;
    scene.camera = mb::Handle<mb::Camera3D>(
        std::static_pointer_cast<mb::Camera3D>(camera->shared_from_this()));

    background_quad = add_named<mb::MeshInstance3D>(world, "LevelImageBackground");
    background_quad->position = {0.0f, 2.0f, -2.5f};
    background_quad->mesh = mb::Mesh::quad({8.0f, 8.0f});
    background_material = std::make_shared<mb::Material>();
    background_material->unshaded = true;
    background_material->transparent = true;
    background_material->double_sided = true;
    background_material->albedo = {1.0f, 1.0f, 1.0f, 0.0f};
    background_quad->material = background_material;

    build_root = add_named<mb::Node3D>(world, "BuildRoot");
    auto* plate = add_named<mb::MeshInstance3D>(build_root, "BuildPlate");
    plate->rotation_degrees = {-90.0f, 0.0f, 0.0f};
    plate->mesh = mb::Mesh::quad({8.0f, 8.0f});
    plate->material = lit_material({0.28f, 0.52f, 0.32f, 1.0f});
    _add_build_plate_studs();

    // The border's top stays a little below the plate, so that the two never fight for the
    // same pixels at any distance the camera reaches.
    auto* border = add_named<mb::MeshInstance3D>(build_root, "");
    border->position = {0.0f, -0.045f, 0.0f};
    border->mesh = mb::Mesh::box({8.2f, 0.07f, 8.2f});
    border->material = lit_material({0.55f, 0.58f, 0.62f, 1.0f});

    ghost_root = add_named<mb::Node3D>(build_root, "Ghosts");
    solid_root = add_named<mb::Node3D>(build_root, "Solids");

    main_light = add_named<mb::DirectionalLight3D>(world, "MainLight");
    main_light->rotation_degrees = {-42.0f, -28.0f, 0.0f};
    main_light->energy = 1.8f;
    fill_light = add_named<mb::OmniLight3D>(world, "FillLight");
    fill_light->position = {1.5f, 4.0f, 4.0f};
    fill_light->energy = 1.2f;
    fill_light->range = 12.0f;
}

void Main::_add_build_plate_studs() {
    if (!build_root) return;
    auto mesh = stud_mesh(BRICK_UNIT * 0.15f, STUD_HEIGHT * 0.55f);
    auto material = lit_material({0.18f, 0.42f, 0.26f, 0.55f});
    material->roughness = 0.38f;
    for (int x = -7; x <= 7; ++x) {
        for (int z = -7; z <= 7; ++z) {
            auto* stud = add_named<mb::MeshInstance3D>(build_root, "BaseplateStud");
            stud->mesh = mesh;
            stud->material = material;
            stud->position = {static_cast<float>(x) * BRICK_UNIT, STUD_HEIGHT * 0.28f,
                              static_cast<float>(z) * BRICK_UNIT};
        }
    }
}

void Main::_frame_camera_on_model() {
    if (!camera) return;
    const float span_x = static_cast<float>(model_bounds.max_x - model_bounds.min_x) * BRICK_UNIT;
    const float span_z = static_cast<float>(model_bounds.max_y - model_bounds.min_y) * BRICK_UNIT;
    const float span = std::max(span_x, span_z);
    camera->position = {0.0f, std::max(2.4f, span * 0.9f), std::max(5.5f, span * 1.8f)};
    camera->rotation_degrees = {-22.0f, 0.0f, 0.0f};
    framed_camera_position = camera->position;
    build_zoom = 1.0f;
    if (background_material) background_material->albedo = {1.0f, 1.0f, 1.0f, 0.0f};
}

void Main::_play_completion_reveal() {
    if (!background_material) return;
    // The level start decoded this picture already: the cache gives its texture back unless
    // the file has changed since.
    _take_level_picture_now();
    _set_background_alpha(0.0f);
    _feedback_reveal();
    const int serial = ++reveal_serial;
    platform_.tweens().method(
        [this, serial](float alpha) {
            if (serial == reveal_serial) _set_background_alpha(alpha);
        },
        0.0f, kRevealAlpha, kRevealSeconds, mb::Ease::sine_in_out);
}

// A level start or the showroom ends a running reveal, so that a picture never fades in
// during play.
void Main::_stop_completion_reveal() {
    ++reveal_serial;
}

void Main::_set_background_alpha(float alpha) {
    if (!background_material) return;
    // A picture about to show cannot wait for the workers (the showroom entered, or a level
    // finished, within moments of its start).
    if (alpha > 0.0f && (level_picture_ticket || level_picture_after_first_frame)) {
        _take_level_picture_now();
    }
    background_material->albedo = {1.0f, 1.0f, 1.0f, alpha};
}

void Main::_take_level_picture_now() {
    level_picture_ticket.reset();  // a decode still under way is dropped
    level_picture_after_first_frame = false;
    if (auto texture = _load_texture_compat(current_level_image_path)) {
        background_material->texture = texture;
    }
}

void Main::_build_full_model_solids() {
    _clear_build_nodes();
    for (const StepDef& step : current_model.steps) {
        for (const BrickDef& brick : step.bricks) _place_brick_visual(brick, false, solid_root);
    }
}

void Main::_clear_build_nodes() {
    for (mb::Node3D* group : {ghost_root, solid_root}) {
        if (!group) continue;
        for (const auto& child : group->children()) child->queue_free();
    }
}

}  // namespace marbleton
