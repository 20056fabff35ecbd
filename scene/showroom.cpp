// The showroom: completed models listed by collection, one shown whole with an orbit camera.

#include <algorithm>
#include <cmath>
#include <variant>

#include <glm/trigonometric.hpp>

#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Degrees per pixel of drag: 100 pixels sideways turn the yaw by 35 degrees, 40 pixels up or down
// change the pitch by 10.
constexpr float kYawPerPixel = 0.35f;
constexpr float kPitchPerPixel = 0.25f;
// Negative pitch puts the camera above its target. Both limits stay well short of 90 degrees, so
// the line of sight never lines up with the up vector given to look_at.
constexpr float kMinPitch = -60.0f;
constexpr float kMaxPitch = 10.0f;
constexpr float kShowroomPictureAlpha = 0.35f;

// The longer side of the footprint in world units: 8 by 4 cells give 8 * BRICK_UNIT. The bounds' y
// runs along the plate, so the model's height plays no part.
float footprint_span(const ModelBounds& bounds) {
    return std::max(static_cast<float>(bounds.max_x - bounds.min_x),
                    static_cast<float>(bounds.max_y - bounds.min_y)) *
           BRICK_UNIT;
}

}  // namespace

// An id missing from the table reads as "Shelf", so callers always get something to show.
std::string Main::_showroom_environment_label(const std::string& id) {
    for (const auto& [key, label] : SHOWROOM_ENVIRONMENTS) {
        if (key == id) return label;
    }
    return "Shelf";
}

void Main::_on_showroom_pressed() {
    _show_showroom_menu();
}

void Main::_show_showroom_menu() {
    _open_content_menu("Showroom");
    _add_menu_info("Completed builds are grouped by collection. Tap a model to orbit-view it.");
    if (completed_models.empty()) {
        _add_menu_info("No completed models yet. Finish a level to add it here.");
        return;
    }
    // Groups in the order of their first kept model; models in catalogue order within.
    std::vector<std::pair<std::string, std::vector<const ModelDef*>>> groups;
    // Walking the catalogue rather than the completed ids gives each model at most one row, even
    // if its id was stored twice, and passes over ids the catalogue no longer has.
    for (const ModelDef& model : MODELS) {
        if (std::find(completed_models.begin(), completed_models.end(), model.id) ==
            completed_models.end()) {
            continue;
        }
        // Models without a collection share the "Other" group.
        const std::string collection = model.collection.value_or("Other");
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == collection; });
        if (group == groups.end()) {
            groups.push_back({collection, {}});
            // push_back may move the groups, so the iterator is taken afresh.
            group = groups.end() - 1;
        }
        group->second.push_back(&model);
    }
    for (const auto& [collection, models] : groups) {
        _add_menu_info("\u2014 " + collection + " \u2014");
        for (const ModelDef* model : models) {
            auto row = _add_menu_row();
            if (!row) continue;
            auto title =
                row->make_child<mb::Label>(model->title.value_or("Model"), "ShowroomTitle");
            title->size_flags_horizontal = mb::SizeFlags::expand_fill;
            title->font_size = 17.0f;
            // The button's callback runs after this loop has ended, so it holds its own copy of
            // the id.
            const std::string id = model->id;
            _add_small_menu_button(row.get(), "View", [this, id] { _enter_showroom(id); });
            // The title takes the free width; the button keeps a fixed share.
            row->children().back()->size_flags_horizontal = mb::SizeFlags::fill;
            row->children().back()->custom_minimum_size.x = 110.0f;
        }
    }
}

void Main::_enter_showroom(const std::string& model_id) {
    _close_content_menu();
    showroom_mode = true;
    showroom_yaw = 30.0f;
    showroom_pitch = -20.0f;
    showroom_zoom = 1.0f;
    if (complete_panel) complete_panel->visible = false;
    if (showroom_back_panel) showroom_back_panel->visible = true;
    // Nothing is built in the showroom: the tray goes until the level starts again.
    if (tray_panel) tray_panel->visible = false;

    const auto found = std::find_if(MODELS.begin(), MODELS.end(),
                                    [&](const ModelDef& m) { return m.id == model_id; });
    // An unknown id leaves the current model in place, and that one is shown. The bounds and the
    // solids below are both made from current_model, so it has to be set first.
    if (found != MODELS.end()) current_model = *found;
    model_bounds = _compute_model_bounds(current_model);
    model_offset = _center_model_offset(model_bounds);
    _build_full_model_solids();
    // Raises the reveal's serial, so a fade still running can no longer overwrite the alpha set
    // below.
    _stop_completion_reveal();
    // Needs the new bounds, and clears the backdrop's alpha to 0, so the picture's alpha can only
    // be set afterwards.
    _frame_camera_on_model();
    _set_background_alpha(kShowroomPictureAlpha);
    _show_message("Showroom: " + _showroom_environment_label(showroom_environment), 1.6f);
}

void Main::_exit_showroom() {
    // Without this check a stray call would restart the level being built.
    if (!showroom_mode) return;
    showroom_mode = false;
    if (showroom_back_panel) showroom_back_panel->visible = false;
    // Entering replaced the current model and cleared the build, so the level starts anew instead
    // of resuming.
    _start_level(current_level);
}

// Changes the two angles only; _update_showroom_camera turns them into a place. Wheel and pinch
// are left to _handle_zoom_input.
void Main::_handle_showroom_input(const mb::InputEvent& event) {
    glm::vec2 movement{0.0f};
    if (const auto* drag = std::get_if<mb::TouchDragEvent>(&event)) {
        movement = drag->relative;
    } else if (const auto* motion = std::get_if<mb::MouseMotionEvent>(&event)) {
        // SDL repeats a finger's drag as mouse motion: that copy must not turn the camera twice.
        if (!motion->left_held || motion->emulated_from_touch) return;
        movement = motion->relative;
    } else {
        return;
    }
    showroom_yaw += movement.x * kYawPerPixel;
    // Clamping the stored angle drops any excess, so dragging back from a limit takes effect at
    // once.
    showroom_pitch = std::clamp(showroom_pitch - movement.y * kPitchPerPixel, kMinPitch, kMaxPitch);
}

void Main::_update_showroom_camera() {
    if (!camera) return;
    const float span = footprint_span(model_bounds);
    // With a span of 4 and zoom 1 the distance is 8.8; spans below about 2.7 get the minimum of 6.
    // Zoom applies after the minimum, so small models can still be brought closer.
    const float distance = std::max(6.0f, span * 2.2f) * showroom_zoom;
    const float yaw = glm::radians(showroom_yaw);
    const float pitch = glm::radians(showroom_pitch);
    // A point on a sphere, raised by 0.4 of the span. At yaw 30, pitch -20 and distance 8.8 with
    // span 4 it is about (4.1, 4.6, 7.2), looking at height 1.
    camera->position = {std::sin(yaw) * std::cos(pitch) * distance,
                        -std::sin(pitch) * distance + span * 0.4f,
                        std::cos(yaw) * std::cos(pitch) * distance};
    camera->look_at({0.0f, span * 0.25f, 0.0f}, {0.0f, 1.0f, 0.0f});
}

void Main::_set_showroom_environment(const std::string& id) {
    const bool known = std::any_of(SHOWROOM_ENVIRONMENTS.begin(), SHOWROOM_ENVIRONMENTS.end(),
                                   [&](const auto& entry) { return entry.first == id; });
    // An unknown id changes nothing and saves nothing.
    if (!known) return;
    showroom_environment = id;
    _save_progress();
    _show_settings_menu();
    _show_message("Showroom: " + _showroom_environment_label(id), 1.2f);
}

}  // namespace marbleton
