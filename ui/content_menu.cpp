// The content menu: one titled, scrolling list of rows with a Close button, on which every
// menu screen is built.

#include "platform/ui/style_box.hpp"
#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

constexpr glm::vec4 kMenuFill{0.16f, 0.24f, 0.32f, 0.96f};
constexpr glm::vec4 kSmallButtonFill{0.2f, 0.32f, 0.42f, 0.92f};
constexpr float kSmallButtonMinHeight = 52.0f;
constexpr float kMenuFontSize = 17.0f;

glm::vec4 with_alpha(glm::vec4 color, float alpha) {
    return {color.x, color.y, color.z, alpha};
}

}  // namespace

void Main::_build_content_menu_panel() {
    if (!ui_root) return;
    auto panel = ui_root->make_child<mb::Panel>("ContentMenu");
    panel->set_anchors(0.045f, 0.115f, 0.955f, 0.89f);
    panel->style = _make_style(kMenuFill, 24, with_alpha(ACCENT, 0.45f), 2);
    panel->visible = false;
    content_menu_panel = panel.get();

    // The title sits below the toast's band, which is drawn over the menu's top edge.
    content_menu_title = _add_panel_title(panel.get(), "", "ContentMenuTitle", 42.0f, 24.0f);

    auto scroll = panel->make_child<mb::ScrollArea>(mb::ScrollAxis::vertical, "ContentMenuScroll");
    scroll->set_anchors(0.0f, 0.0f, 1.0f, 1.0f);
    scroll->set_offsets(16.0f, 86.0f, -16.0f, -74.0f);
    content_menu_scroll = scroll.get();
    auto list = scroll->make_child<mb::VBox>("ContentMenuList");
    list->gap = 8.0f;
    list->mouse_filter = mb::MouseFilter::pass;
    content_menu_vbox = list.get();

    _add_close_button(panel.get(), "ContentMenuClose", [this] { _close_content_menu(); });
}

mb::Label* Main::_add_panel_title(mb::Panel* panel, const std::string& text,
                                  const std::string& name, float top, float font_size) {
    auto title = panel->make_child<mb::Label>(text, name);
    title->set_anchors(0.0f, 0.0f, 1.0f, 0.0f);
    title->set_offsets(16.0f, top, -16.0f, top + 36.0f);
    title->font_size = font_size;
    title->font_color = TEXT_PRIMARY;
    title->horizontal_alignment = mb::HAlign::center;
    return title.get();
}

void Main::_add_close_button(mb::Panel* panel, const std::string& name,
                             std::function<void()> action) {
    auto close = _make_button("Close");
    close->name = name;
    close->set_anchors(0.5f, 1.0f, 0.5f, 1.0f);
    close->set_offsets(-80.0f, -62.0f, 80.0f, -14.0f);
    close->on_pressed = std::move(action);
    panel->add_child(close);
}

void Main::_open_content_menu(const std::string& title) {
    if (!content_menu_panel) return;
    if (content_menu_title) content_menu_title->text = title;
    if (content_menu_vbox) content_menu_vbox->queue_free_children();
    content_menu_panel->visible = true;
    ++content_menu_openings;
}

float Main::_menu_list_width() {
    if (!content_menu_vbox) return 0.0f;
    // Rows are built before the frame's layout: lay out now to learn the width.
    platform_.ui().layout();
    return content_menu_vbox->get_global_rect().size.x;
}

void Main::_close_content_menu() {
    if (content_menu_panel) content_menu_panel->visible = false;
    _release_menu_pictures();
}

void Main::_add_menu_info(const std::string& text) {
    if (!content_menu_vbox) return;
    auto label = content_menu_vbox->make_child<mb::Label>(text, "MenuInfo");
    label->autowrap = true;
    label->font_size = kMenuFontSize;
    label->font_color = TEXT_SECONDARY;
}

// A horizontal row appended to the list, for a label and buttons.
std::shared_ptr<mb::HBox> Main::_add_menu_row() {
    if (!content_menu_vbox) return nullptr;
    auto row = content_menu_vbox->make_child<mb::HBox>("MenuRow");
    row->gap = 8.0f;
    row->mouse_filter = mb::MouseFilter::pass;
    return row;
}

void Main::_add_small_menu_button(mb::HBox* row, const std::string& text,
                                  std::function<void()> action) {
    if (!row) return;
    auto button = row->make_child<mb::Button>(text);
    button->size_flags_horizontal = mb::SizeFlags::expand_fill;
    button->custom_minimum_size = {0.0f, kSmallButtonMinHeight};
    button->font_size = kMenuFontSize;
    // Three share a phone's width in the Account screen: "Sync Packs" takes two lines there.
    button->autowrap = true;
    _style_action_button(button.get(), kSmallButtonFill, with_alpha(ACCENT, 0.45f));
    button->on_pressed = std::move(action);
}

}  // namespace marbleton
