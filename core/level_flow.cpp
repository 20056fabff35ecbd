// Level start, step ghosts, placement, step advance and level completion.

#include <algorithm>
#include <cstdio>

#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Drives a build from start to finish: a level is reset, its current step is shown as ghosts, taps
// turn ghosts into solid bricks, and a finished step leads to the next one or to completion. Taps,
// Quick Snap and tray picks meet in _place_brick_at_ghost, which scores the snap, may trigger a
// cascade, and then checks the step. The shared state is current_step_index with ghost_bricks,
// which must describe the same step. The index therefore changes first, and ghosts and tray are
// rebuilt from it afterwards.
const std::vector<BrickDef> kNoBricks;
constexpr const char* kCompleteTitle = "Build Complete!";

std::string model_title(const ModelDef& model) {
    return model.title.value_or("Model");
}

}  // namespace

// Without force_restart, a level already on record opens in its finished state; with it, the same
// level is played again from step one while its completion record stays.
void Main::_start_level(int level_num, bool force_restart) {
    showroom_mode = false;
    if (showroom_back_panel) showroom_back_panel->visible = false;
    if (tray_panel) tray_panel->visible = true;

    level_completed = false;
    level_penalty = 0;
    level_score = 0;
    combo_count = 0;
    best_combo_count = 0;
    perfect_step_count = 0;
    step_mistake_count = 0;
    level_mistake_count = 0;
    // Zero means no snap yet in this level, so the first snap starts a combo at 1 whatever the
    // clock says.
    last_snap_time_ms = 0;
    selected_tray_key.clear();
    current_step_index = 0;

    placed_bricks.clear();
    ghost_bricks.clear();
    solid_bricks.clear();
    undo_stack.clear();
    _clear_build_nodes();

    if (complete_panel) complete_panel->visible = false;
    if (message_panel) message_panel->visible = false;
    message_timer = 0.0f;

    level_num = std::clamp(level_num, 1, MAX_LEVEL);
    current_level = level_num;
    const int count = static_cast<int>(MODELS.size());
    // Levels beyond the number of models wrap round: with 10 models, level 1 gives index 0, level
    // 10 gives 9 and level 11 gives 0 again. MODELS must hold at least one entry, because count is
    // the divisor.
    current_model = MODELS[static_cast<std::size_t>(((level_num - 1) % count + count) % count)];
    total_level_bricks = _count_model_bricks(current_model);
    model_bounds = _compute_model_bounds(current_model);
    // The bounds must belong to the new model before the offset is taken from them, and the camera
    // is framed after both.
    model_offset = _center_model_offset(model_bounds);

    const bool already_built = _is_level_completed(level_num) && !force_restart;
    _apply_level_background(level_num, already_built);
    _stop_completion_reveal();
    _frame_camera_on_model();

    if (already_built) {
        _show_completed_level_state();
    } else {
        _spawn_step_ghosts();
        _rebuild_tray();
        _update_ui();
        _show_message("Tap the glowing blueprint pieces to snap bricks in place.", 2.4f);
        _prepare_completion_text();
    }
    _save_progress();
}

void Main::_spawn_step_ghosts() {
    if (ghost_root) {
        for (const auto& child : ghost_root->children()) child->queue_free();
    }
    ghost_bricks.clear();
    // Past the last step the list stays empty, which _step_complete reports as not complete.
    if (current_step_index >= static_cast<int>(current_model.steps.size())) return;

    for (const BrickDef& brick : _current_step_bricks()) {
        auto entry = std::make_shared<GhostEntry>();
        entry->data = brick;
        entry->node = _place_brick_visual(brick, true, ghost_root);
        // The size before the push is the index this entry is about to get, so the first ghost has
        // order 0.
        entry->order_index = static_cast<int>(ghost_bricks.size());
        ghost_bricks.push_back(entry);
        _pulse_ghost(entry->node);
    }
    _update_ghost_focus();
}

// Hands out a reference, so the out-of-range case returns the namespace-level empty vector, which
// outlives the call. The negative test also has to come before the cast to an unsigned index.
const std::vector<BrickDef>& Main::_current_step_bricks() const {
    if (current_step_index < 0 ||
        current_step_index >= static_cast<int>(current_model.steps.size())) {
        return kNoBricks;
    }
    return current_model.steps[static_cast<std::size_t>(current_step_index)].bricks;
}

// Ghosts stand in the order of the model's step, so this is the earliest brick still missing, or
// null once the step is filled. Quick Snap, the tray and missed taps rely on that order.
GhostRef Main::_next_unplaced_ghost() const {
    for (const GhostRef& ghost : ghost_bricks) {
        if (!ghost->placed) return ghost;
    }
    return nullptr;
}

// Once _begin_build_action has returned true, each way out has to call _end_build_action; a
// refused begin returns without it. A selected tray piece sends the tap through the fit check,
// otherwise the tap builds directly.
void Main::_handle_build_tap(glm::vec2 screen_pos) {
    if (!_begin_build_action()) return;
    if (!selected_tray_key.empty()) {
        _try_place_at_screen(screen_pos);
        _end_build_action();
        return;
    }
    GhostRef ghost = _raycast_ghost_at(screen_pos);
    // A tap that hits no ghost still builds: it falls back to the next brick in order.
    if (!ghost) ghost = _next_unplaced_ghost();
    if (!ghost) {
        _show_message("Tap a glowing blueprint brick, or use Quick Snap.", 1.2f);
        _end_build_action();
        return;
    }
    _place_brick_at_ghost(ghost, true);
    _end_build_action();
}

GhostRef Main::_raycast_ghost_at(glm::vec2 screen_pos) const {
    if (!camera) return nullptr;
    const mb::Ray ray = camera->ray_through(screen_pos, platform_.viewport_size());
    GhostRef best;
    float best_distance = 999999.0f;
    for (const GhostRef& ghost : ghost_bricks) {
        if (ghost->placed || !ghost->node.present()) continue;
        const glm::vec3 centre = ghost->node.root->global_position();
        // Projects the centre onto the ray, which assumes a unit-length direction. A negative t
        // lies behind the ray's origin and is skipped.
        const float t = glm::dot(centre - ray.origin, ray.direction);
        if (t < 0.0f) continue;
        const float d = glm::length(ray.origin + t * ray.direction - centre);
        // The winner is the ghost whose centre is closest to the ray, not closest to the camera:
        // with centres 0.5 and 0.3 off the ray, the second wins even if it is farther away. At
        // 0.75 or more a ghost doesn't count as hit.
        if (d < 0.75f && d < best_distance) {
            best = ghost;
            best_distance = d;
        }
    }
    return best;
}

// Placing a null or already placed ghost does nothing. With cascade_build set, the call comes from
// _try_combo_cascade inside an outer placement, which then does the step check and the refresh for
// the whole group.
void Main::_place_brick_at_ghost(const GhostRef& ghost, bool direct_build, bool cascade_build) {
    if (!ghost || ghost->placed) return;
    const BrickDef brick = ghost->data;
    if (ghost->node.present()) ghost->node.root->queue_free();
    // Must be set before the cascade below scans ghost_bricks, or this same ghost would be picked
    // as a target again.
    ghost->placed = true;
    ghost->node = {};

    BrickVisual solid = _place_brick_visual(brick, false, solid_root);
    // The brick is shrunk to 18% before the pop-in starts on it.
    if (auto root = solid.root.lock()) root->scale = glm::vec3(0.18f);
    solid_bricks.push_back(solid);
    placed_bricks.push_back(brick);

    undo_stack.push_back(UndoEntry{ghost, brick, solid, current_step_index});
    _start_pop_in(solid);
    selected_tray_key.clear();
    // Updates combo_count, which the cascade threshold and _snap_message read further down, so it
    // has to run first.
    _register_successful_snap(brick, direct_build, cascade_build);

    // A cascaded snap starts no cascade of its own, which keeps the recursion one level deep. When
    // a snap brings the combo to 4 and two matching ghosts remain, both are placed by nested calls
    // and the result is 2.
    const int cascade_count =
        cascade_build ? 0 : _try_combo_cascade(_tray_key(brick.type, brick.color));
    if (cascade_count > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Combo Cascade! +%d bonus snaps", cascade_count);
        _show_message(text, 1.2f);
    } else if (cascade_build) {
        _show_message("Snap chain!", 0.7f);
    } else {
        _show_message(_snap_message(), 0.8f);
    }
    _update_ghost_focus();

    // Left to the outer call, since advancing in the middle of a cascade would replace
    // ghost_bricks while targets of the old step are still being placed.
    if (!cascade_build) {
        if (_step_complete()) {
            _advance_step();
        } else {
            _rebuild_tray();
        }
        _update_ui();
    }
}

bool Main::_step_complete() const {
    // std::all_of is true for an empty range, so without this test a step with no ghosts would
    // count as finished.
    if (ghost_bricks.empty()) return false;
    return std::all_of(ghost_bricks.begin(), ghost_bricks.end(),
                       [](const GhostRef& g) { return g->placed; });
}

void Main::_advance_step() {
    // Read before the counter is reset below. The 50 points are also added before _complete_level,
    // so the final score shown includes them.
    const bool perfect = step_mistake_count == 0;
    if (perfect) {
        perfect_step_count += 1;
        level_score += 50;
    }
    step_mistake_count = 0;
    // Undo entries point at ghosts of the step just finished, so they are dropped before the next
    // step's ghosts replace them.
    undo_stack.clear();
    current_step_index += 1;
    if (current_step_index >= static_cast<int>(current_model.steps.size())) {
        _complete_level();
        return;
    }
    _feedback_step_complete();
    if (perfect) {
        _show_message("Perfect step! +50", 1.3f);
    } else {
        _show_message("Step complete!", 1.2f);
    }
    _spawn_step_ghosts();
    _rebuild_tray();
    _update_ui();
}

// Both limits must hold for a rating. One wrong pick and one wrong fit give penalty 5 with 2
// mistakes, so 2 stars; three wrong picks give penalty 6 but 3 mistakes, so 1 star.
int Main::_stars_for(int penalty, int mistakes) {
    if (penalty <= 0 && mistakes == 0) return 3;
    if (penalty <= 6 && mistakes <= 2) return 2;
    return 1;
}

void Main::_complete_level() {
    level_completed = true;
    _mark_level_completed(current_level);
    _mark_current_image_discovered();
    // Keeps completed_models free of duplicates when a level is replayed, and leaves out models
    // without an id.
    if (!current_model.id.empty() && std::find(completed_models.begin(), completed_models.end(),
                                               current_model.id) == completed_models.end()) {
        completed_models.push_back(current_model.id);
    }
    // Finishing level 5 with highest_level 5 unlocks 6; replaying level 2 then changes nothing.
    // The last level unlocks no further one.
    if (current_level >= highest_level) highest_level = std::min(current_level + 1, MAX_LEVEL);
    if (ghost_root) {
        for (const auto& child : ghost_root->children()) child->queue_free();
    }
    ghost_bricks.clear();
    _play_completion_reveal();

    const int star_count = _stars_for(level_penalty, level_mistake_count);
    _feedback_level_complete(star_count);
    if (complete_title_label) complete_title_label->text = kCompleteTitle;
    if (complete_body_label) complete_body_label->text = _completion_body(star_count);
    _update_save_image_button();
    _update_view_image_button();
    if (complete_panel) complete_panel->visible = true;
    _update_ui();
    _save_progress();
}

std::string Main::_completion_body(int star_count) const {
    std::string stars;
    for (int i = 0; i < star_count; ++i) stars += "\u2605";
    // At least 1, so a model without steps does not read as "0/0".
    const int steps = std::max(1, static_cast<int>(current_model.steps.size()));
    char body[512];
    std::snprintf(body, sizeof body,
                  "%s finished.\nScore: %d \u2022 Best combo: x%d\nPerfect steps: %d/%d \u2022 "
                  "Stars: %s\nPenalty: %d",
                  model_title(current_model).c_str(), level_score, best_combo_count,
                  perfect_step_count, steps, stars.c_str(), level_penalty);
    return body;
}

// The text that the completion shows (its panel, the HUD's lines), its glyphs made a few a
// frame while the level is played: the frame of the completion has enough to do.
void Main::_prepare_completion_text() {
    if (!complete_panel || !complete_title_label || !complete_body_label) return;
    mb::UiTree& ui = platform_.ui();
    const std::string digits = "0123456789";
    _update_save_image_button();  // its text as the completion will show it
    ui.prepare_texts_of(*complete_panel);
    ui.prepare_text(kCompleteTitle, complete_title_label->font_size);
    // The score and counts are not final yet, so the ten digits are added to cover whatever
    // numbers appear later; three stars bring in the star glyph.
    ui.prepare_text(_completion_body(3) + digits, complete_body_label->font_size);
    if (step_label) ui.prepare_text(_completed_step_line() + digits, step_label->font_size);
    if (tagline_label) ui.prepare_text(_completed_tagline() + digits, tagline_label->font_size);
}

// Shows the finished model without the scoring, records or unlocking of _complete_level. Setting
// level_completed also lets Next move on from here.
void Main::_show_completed_level_state() {
    level_completed = true;
    _build_full_model_solids();
    _play_completion_reveal();
    if (complete_title_label) complete_title_label->text = "Already Built";
    if (complete_body_label) {
        complete_body_label->text =
            model_title(current_model) + " is complete.\nTap Restart to rebuild.";
    }
    _update_save_image_button();
    _update_view_image_button();
    if (complete_panel) complete_panel->visible = true;
    _update_ui();
}

}  // namespace marbleton
