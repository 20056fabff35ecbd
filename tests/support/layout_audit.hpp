#pragma once
// Checks a laid-out control tree the way a player would judge a screen:
// - every visible control lies inside the window and inside its parent (a scrolling list's
//   rows only across its axis, since they scroll along it);
// - every text fits its control (its measured lines within the label, or within a button's or
//   an input's margins) and is drawn at least min_text_pixels high;
// - every pressable control (button, text input) is at least min_target_units in both
//   dimensions, and either reachable or entirely covered by a panel drawn over it, never half
//   hidden; no two reachable ones overlap;
// - every label's text is either in view or entirely covered by a panel drawn over it, never
//   showing around the edges of one;
// - every pressable control outside the lists has a name, and names are unique: across the
//   fixed panels, and among the parts of each list row.

#include <string>
#include <vector>

#include "platform/ui/ui_tree.hpp"

namespace marbleton::testing {

struct LayoutRules {
    float min_text_pixels = 12.0f;
    float min_target_units = 44.0f;
};

// One line per broken rule, naming the control by its path of names and texts.
std::vector<std::string> audit_layout(mb::UiTree& tree, const LayoutRules& rules = {});

}  // namespace marbleton::testing
