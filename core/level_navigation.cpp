// Completed-level records and the Restart / Prev / Next navigation.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scripts/main.hpp"

namespace marbleton {
namespace {

// A stored entry as a level number: a number or decimal text, cut toward zero; 0 for anything
// else.
int level_number_of(const mb::Json& entry) {
    double value = 0.0;
    if (entry.is_number()) {
        value = entry.get<double>();
    } else if (entry.is_string()) {
        const std::string& text = entry.get_ref<const std::string&>();
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        if (end == text.c_str()) return 0;
    } else {
        return 0;
    }
    if (!std::isfinite(value) || value >= 2147483647.0 || value <= -2147483648.0) return 0;
    return static_cast<int>(std::trunc(value));
}

}  // namespace

std::string Main::_completed_key(int level_num) {
    return std::to_string(level_num);
}

bool Main::_is_level_completed(int level_num) const {
    return std::any_of(completed_level_ids.begin(), completed_level_ids.end(),
                       [level_num](const mb::Json& entry) {
                           const int n = level_number_of(entry);
                           return n != 0 && n == level_num;
                       });
}

void Main::_mark_level_completed(int level_num) {
    if (!_is_level_completed(level_num)) completed_level_ids.push_back(_completed_key(level_num));
}

// Each handler first leaves the showroom, which starts the current level, and then acts.
void Main::_on_restart_pressed() {
    _exit_showroom();
    _start_level(current_level, true);
}

void Main::_on_previous_pressed() {
    _exit_showroom();
    if (current_level > 1) _start_level(current_level - 1);
}

void Main::_on_next_pressed() {
    _exit_showroom();
    const bool panel_hidden = !complete_panel || !complete_panel->visible;
    if (!level_completed && panel_hidden && current_level + 1 > highest_level) {
        _show_message("Finish this build first.", 1.4f);
        return;
    }
    current_level = std::min(current_level + 1, MAX_LEVEL);
    if (current_level > highest_level) highest_level = current_level;
    _start_level(current_level);
}

}  // namespace marbleton
