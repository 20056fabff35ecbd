// Undo: takes back the newest placement of the current step, one brick per press.

#include <algorithm>

#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Reverses the newest entry of undo_stack: the solid brick goes, its ghost returns unplaced, and
// score and combo are cut before the focus, tray and UI are refreshed from the changed state.
constexpr int kUndoFee = 5;

}  // namespace

void Main::_on_undo_pressed() {
    if (level_completed || undo_stack.empty()) {
        _show_message("Nothing to undo.", 0.9f);
        return;
    }
    if (!_begin_build_action()) return;

    UndoEntry entry = undo_stack.back();
    undo_stack.pop_back();

    if (entry.solid.root.alive()) {
        auto root = entry.solid.root.lock();
        // Dropped from the list before the node is freed, so solid_bricks keeps no visual with a
        // freed root.
        solid_bricks.erase(
            std::remove_if(solid_bricks.begin(), solid_bricks.end(),
                           [&](const BrickVisual& v) { return v.root == entry.solid.root; }),
            solid_bricks.end());
        root->queue_free();
    }
    if (entry.ghost) {
        entry.ghost->node = _place_brick_visual(entry.brick, true, ghost_root);
        entry.ghost->placed = false;
        _pulse_ghost(entry.ghost->node);
    }
    if (!placed_bricks.empty()) placed_bricks.pop_back();
    combo_count = 0;
    // The score stops at zero: 12 becomes 7, but 3 becomes 0, not -2.
    level_score = std::max(0, level_score - kUndoFee);

    _update_ghost_focus();
    _rebuild_tray();
    _update_ui();
    _show_message("Undo", 0.8f);
    _end_build_action();
}

}  // namespace marbleton
