#pragma once
// The content menu's rows as a player reads them, top to bottom, one text per row:
//   a label:      its text
//   a card:       "[card] title | detail"
//   a row:        "[Button] [Button]"
//   a text input: "<placeholder>", "(secret)" when masked, "= text" when filled

#include <string>
#include <vector>

#include "tests/support/game_harness.hpp"

namespace marbleton::testing {

inline std::string describe_menu_row(const mb::Control& row) {
    if (const auto* label = dynamic_cast<const mb::Label*>(&row)) return label->text;
    if (const auto* input = dynamic_cast<const mb::LineEdit*>(&row)) {
        std::string text = "<" + input->placeholder + ">";
        if (input->secret) text += " (secret)";
        if (!input->text().empty()) text += " = " + input->text();
        return text;
    }
    if (dynamic_cast<const mb::Panel*>(&row)) {
        const auto* title = row.find_child_as<mb::Label>("StatusCardTitle");
        const auto* detail = row.find_child_as<mb::Label>("StatusCardDetail");
        return "[card] " + (title ? title->text : "?") + " | " + (detail ? detail->text : "?");
    }
    std::string buttons;
    for (const auto& child : row.children()) {
        if (const auto* button = dynamic_cast<const mb::Button*>(child.get())) {
            buttons += (buttons.empty() ? "[" : " [") + button->text + "]";
        }
    }
    return buttons;
}

inline std::vector<std::string> menu_rows(const Main& game) {
    std::vector<std::string> rows;
    if (!game.content_menu_vbox) return rows;
    for (const auto& child : game.content_menu_vbox->children()) {
        if (!child->is_queued_for_deletion()) rows.push_back(describe_menu_row(*child));
    }
    return rows;
}

// The menu's text inputs, top to bottom.
inline std::vector<mb::LineEdit*> menu_inputs(const Main& game) {
    std::vector<mb::LineEdit*> inputs;
    if (!game.content_menu_vbox) return inputs;
    for (const auto& child : game.content_menu_vbox->children()) {
        auto* input = dynamic_cast<mb::LineEdit*>(child.get());
        if (input && !child->is_queued_for_deletion()) inputs.push_back(input);
    }
    return inputs;
}

}  // namespace marbleton::testing
