// Snap scoring, combo messages, the combo cascade and Quick Snap.

#include <algorithm>
#include <cstdio>

#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Scores snaps and lets a running combo place further bricks by itself. _place_brick_at_ghost
// calls the registration first, which updates the combo, and then the cascade, which calls back
// into _place_brick_at_ghost for matching ghosts. Quick Snap enters the same path with the next
// ghost in order, after paying its fee.
constexpr std::uint64_t kComboWindowMs = 2200;
constexpr int kDirectBuildPoints = 12;
constexpr int kTrayBuildPoints = 8;
constexpr int kCascadeExtraPoints = 4;
constexpr int kComboBonusPerStep = 2;
constexpr int kComboBonusCap = 40;
constexpr int kComboForCascade = 4;
constexpr std::size_t kMaxCascadePlacements = 3;
constexpr int kQuickSnapFee = 2;

}  // namespace

void Main::_register_successful_snap(const BrickDef& /*brick*/, bool direct_build,
                                     bool cascade_build) {
    const std::uint64_t now = platform_.clock().ticks_msec();
    // The window is inclusive: after a snap at 5000 ms, one at 7200 continues the combo and one at
    // 7201 restarts it at 1.
    if (last_snap_time_ms > 0 && now - last_snap_time_ms <= kComboWindowMs) {
        combo_count += 1;
    } else {
        combo_count = 1;
    }
    last_snap_time_ms = now;
    best_combo_count = std::max(best_combo_count, combo_count);
    level_score += direct_build ? kDirectBuildPoints : kTrayBuildPoints;
    if (cascade_build) level_score += kCascadeExtraPoints;
    // The combo is counted before this, so a direct snap that makes it 3 earns 12 + 6 = 18, and a
    // cascaded one at 5 earns 12 + 4 + 10 = 26. The bonus stops growing at combo 20.
    level_score += std::min(kComboBonusPerStep * combo_count, kComboBonusCap);
    _feedback_snap(cascade_build);
}

std::string Main::_snap_message() const {
    const char* format = "Snap!";
    if (combo_count >= 10) {
        format = "Mega build combo x%d!";
    } else if (combo_count >= 6) {
        format = "Build streak x%d!";
    } else if (combo_count >= 3) {
        format = "Combo x%d";
    }
    char text[64];
    // "Snap!" has no placeholder; printf-style functions ignore the surplus argument.
    std::snprintf(text, sizeof text, format, combo_count);
    return text;
}

// Takes up to three unplaced ghosts of the same type and colour, in step order, and returns how
// many it placed.
int Main::_try_combo_cascade(const std::string& tray_key) {
    if (combo_count < kComboForCascade) return 0;
    std::vector<GhostRef> targets;
    for (const GhostRef& ghost : ghost_bricks) {
        if (targets.size() >= kMaxCascadePlacements) break;
        if (!ghost->placed && _tray_key(ghost->data.type, ghost->data.color) == tray_key) {
            targets.push_back(ghost);
        }
    }
    int placed = 0;
    for (const GhostRef& ghost : targets) {
        if (ghost->placed) continue;
        _place_brick_at_ghost(ghost, true, true);
        placed += 1;
    }
    return placed;
}

void Main::_on_quick_snap_pressed() {
    if (!_begin_build_action()) return;
    const GhostRef ghost = _next_unplaced_ghost();
    if (!ghost) {
        _end_build_action();
        return;
    }
    // Charged after the ghost check, so an empty step costs nothing. The fee lowers the score and
    // not level_penalty, so it doesn't affect the stars.
    level_score = std::max(0, level_score - kQuickSnapFee);
    _place_brick_at_ghost(ghost, true);
    _end_build_action();
}

}  // namespace marbleton
