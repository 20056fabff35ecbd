// The brick tray: which pieces each difficulty offers, picks, auto-snap, taps with a selected
// piece, wrong picks and the difficulty change.

#include <algorithm>

#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Decides which pieces the tray offers and what a pick does. A press stores the piece's key in
// selected_tray_key, and that key is compared with a ghost's key either at once or on the next tap
// in the scene. A match goes on to _place_brick_at_ghost, which clears the selection; a mismatch
// goes to _charge_wrong_pick and leaves the piece selected.
constexpr int kWrongTrayPickPenalty = 2;
constexpr int kWrongFitPenalty = 3;

bool has_key(const std::vector<TrayItem>& items, const std::string& key) {
    return std::any_of(items.begin(), items.end(), [&](const TrayItem& i) { return i.key == key; });
}

}  // namespace

// Bricks of the step with the same type and colour merge into one item with a count, in order of
// first appearance: red, blue, red gives red x2, then blue. Harder settings mix in pieces marked
// as not correct.
std::vector<TrayItem> Main::_needed_tray_items() const {
    const std::vector<BrickDef>& bricks = _current_step_bricks();
    std::vector<TrayItem> own;
    for (const BrickDef& brick : bricks) {
        const std::string key = _tray_key(brick.type, brick.color);
        auto found =
            std::find_if(own.begin(), own.end(), [&](const TrayItem& i) { return i.key == key; });
        if (found != own.end()) {
            found->count += 1;
        } else {
            own.push_back(TrayItem{brick.type, brick.color, key, true, 1});
        }
    }

    if (difficulty == "hard") {
        // Starting from the real pieces keeps them first and lets has_key reject decoys that match
        // one. If a step needs a type in red and blue, red's pass adds neither of them again.
        std::vector<TrayItem> items = own;
        for (const TrayItem& piece : own) {
            for (const BrickColor& color : BRICK_COLORS) {
                const std::string name = color.name;
                if (name == "transparent" || name == piece.color) continue;
                const std::string key = _tray_key(piece.type, name);
                if (!has_key(items, key))
                    items.push_back(TrayItem{piece.type, name, key, false, 1});
            }
        }
        return items;
    }
    if (difficulty == "expert") {
        std::vector<TrayItem> items;
        for (const BrickTypeInfo& type : BRICK_TYPES) {
            for (const BrickColor& color : BRICK_COLORS) {
                const std::string name = color.name;
                if (name == "transparent") continue;
                const std::string key = _tray_key(type.id, name);
                // The count stays 1 here even if the step needs several, so the tray doesn't
                // reveal the number.
                items.push_back(TrayItem{type.id, name, key, has_key(own, key), 1});
            }
        }
        return items;
    }
    return own;
}

void Main::_on_tray_pressed(const std::string& key) {
    if (!_begin_build_action()) return;
    selected_tray_key = key;
    // Rebuilt before the snap attempt so that the selection border shows even when the piece stays
    // selected.
    _rebuild_tray();
    _try_auto_snap();
    _end_build_action();
}

// The two mistake counters serve different ends: the step's decides the perfect-step bonus and is
// reset on advance, the level's counts towards the stars.
void Main::_charge_wrong_pick(int penalty, const std::string& text, float seconds) {
    combo_count = 0;
    step_mistake_count += 1;
    level_mistake_count += 1;
    level_penalty += penalty;
    _feedback_wrong_pick();
    _show_message(text, seconds);
    _update_ui();
}

void Main::_try_auto_snap() {
    if (selected_tray_key.empty()) return;
    const GhostRef ghost = _next_unplaced_ghost();
    if (!ghost) return;
    // Compared with the next ghost in order, not with the whole step: if red comes before blue,
    // picking blue now is a mistake although it is needed later.
    if (selected_tray_key != _tray_key(ghost->data.type, ghost->data.color)) {
        _charge_wrong_pick(kWrongTrayPickPenalty,
                           "That piece does not fit the next blueprint spot.", 1.2f);
        return;
    }
    // The key stays selected, so the following tap in the scene goes through _try_place_at_screen.
    if (difficulty == "hard" || difficulty == "expert") {
        _show_message("Piece selected. Tap its blueprint outline to snap it.", 1.1f);
        return;
    }
    _place_brick_at_ghost(ghost, false);
}

// A tap that hits a ghost can fill it out of order; a miss is judged against the next ghost.
void Main::_try_place_at_screen(glm::vec2 screen_pos) {
    GhostRef ghost = _raycast_ghost_at(screen_pos);
    if (!ghost) ghost = _next_unplaced_ghost();
    if (!ghost) return;
    if (selected_tray_key != _tray_key(ghost->data.type, ghost->data.color)) {
        // The message spells out the penalty, so it has to change together with kWrongFitPenalty.
        _charge_wrong_pick(kWrongFitPenalty, "Wrong fit! Combo reset. +3 penalty", 1.4f);
        return;
    }
    // Not a direct build, so the snap earns 8 base points instead of 12.
    _place_brick_at_ghost(ghost, false);
}

void Main::_set_difficulty(const std::string& value) {
    if (std::find(DIFFICULTY_OPTIONS.begin(), DIFFICULTY_OPTIONS.end(), value) ==
        DIFFICULTY_OPTIONS.end()) {
        return;
    }
    difficulty = value;
    _save_progress();
    _rebuild_tray();
    _show_settings_menu();
    _show_message("Difficulty: " + capitalize_first(value), 1.2f);
}

// Changes a leading ASCII lowercase letter only: "red" becomes "Red", while an empty text or
// another first character comes back as it was.
std::string capitalize_first(const std::string& id) {
    std::string text = id;
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace marbleton
