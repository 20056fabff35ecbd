// The 2D overlay: HUD, toast, tray panel and bottom bar, built once at start, the HUD
// refresh that follows every change of the level state, and the HUD giving way to panels.

#include <algorithm>
#include <cstdio>

#include "scripts/main.hpp"
#include "ui/overlay_layout.hpp"
#include "ui/palette.hpp"
#include "ui/tray_layout.hpp"

namespace marbleton {
namespace {

template <class T, class... Args>
T* add(mb::Control* parent, Args&&... args) {
    return parent->make_child<T>(std::forward<Args>(args)...).get();
}

mb::Label* add_label(mb::Control* parent, const std::string& text, float font_size, glm::vec4 color,
                     const std::string& name) {
    auto* label = add<mb::Label>(parent, text, name);
    label->font_size = font_size;
    label->font_color = color;
    label->horizontal_alignment = mb::HAlign::center;
    label->mouse_filter = mb::MouseFilter::ignore;
    return label;
}

mb::Panel* add_panel(mb::Control* parent, const std::string& name, glm::vec4 band,
                     const mb::StyleBox& style, mb::MouseFilter filter) {
    auto* panel = add<mb::Panel>(parent, name);
    panel->set_anchors(band.x, band.y, band.z, band.w);
    panel->style = style;
    panel->mouse_filter = filter;
    return panel;
}

// The HUD's fonts stay at or above 14 units, so that no text is smaller than 14 pixels on the
// smallest phone (the scale never goes below one pixel per unit).
constexpr float kHudTitleFontSize = 20.0f;
constexpr float kHudLineFontSize = 14.0f;
constexpr float kTouchTarget = 44.0f;
constexpr float kBarButtonHeight = 48.0f;

bool overlap(const mb::Rect& a, const mb::Rect& b) {
    const mb::Rect both = a.intersection(b);
    return both.size.x > 0.5f && both.size.y > 0.5f;
}

std::string format_int(const char* format, int a) {
    char text[128];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

}  // namespace

void Main::_build_ui() {
    mb::Control& overlay = platform_.ui().root();
    auto* root = add<OverlayRoot>(&overlay);
    root->set_full_rect();
    ui_root = root;

    // HUD: title, step line and tagline; presses fall through to the 3D view.
    hud_panel = add_panel(root, "HUD", {0.03f, 0.012f, 0.97f, 0.115f},
                          _make_style(BG_DARK, 18, ACCENT, 2), mb::MouseFilter::pass);
    auto* hud_stack = add<mb::VBox>(hud_panel, "HudStack");
    hud_stack->set_full_rect();
    hud_stack->set_offsets(10.0f, 4.0f, -10.0f, -4.0f);
    hud_stack->gap = 1.0f;
    hud_stack->alignment = mb::BoxAlign::center;
    hud_stack->mouse_filter = mb::MouseFilter::ignore;
    title_label = add_label(hud_stack, QL_APP_LABEL, kHudTitleFontSize, TEXT_PRIMARY, "TitleLabel");
    step_label = add_label(hud_stack, "", kHudLineFontSize, TEXT_SECONDARY, "StepLabel");
    tagline_label =
        add_label(hud_stack, "Snap it together.", kHudLineFontSize, TEXT_PRIMARY, "TaglineLabel");
    // A long model title or score line wraps rather than leave the HUD.
    for (mb::Label* label : {title_label, step_label, tagline_label}) label->autowrap = true;

    _build_tray_panel(root);
    _build_bottom_bar(root);
    _build_complete_panel();
    _build_showroom_back_panel();
    _build_content_menu_panel();
    _build_image_preview_panel();

    // The toast comes last so that it is drawn over every panel, menus included: the outcome
    // of a menu action must be seen. Its band overlaps none of the panels of play.
    message_panel = add_panel(root, "Message", {0.06f, 0.118f, 0.94f, 0.155f},
                              _make_style(BG_MID, 12, ACCENT, 1), mb::MouseFilter::pass);
    message_panel->visible = false;
    message_label = add_label(message_panel, "", kHudLineFontSize, TEXT_PRIMARY, "MessageLabel");
    message_label->set_full_rect();
    message_label->set_offsets(10.0f, 3.0f, -10.0f, -3.0f);
    // A long message takes a second line on a narrow phone; the toast grows to hold it.
    message_label->autowrap = true;

    _bind_overlay_bands();
}

// A panel drawn over the HUD's band (the showroom's "Back to Build", the image preview, and in
// a short window a menu or the completion panel) would leave the HUD's lines showing around
// its edges, so the HUD steps aside while one is shown. Its texts stay as they are.
void Main::_update_hud_visibility() {
    if (!hud_panel) return;
    const mb::Control* const over[] = {complete_panel, showroom_back_panel, content_menu_panel,
                                       image_preview_panel};
    const auto shown = [](const mb::Control* c) { return c && c->is_visible_in_tree(); };
    if (std::none_of(std::begin(over), std::end(over), shown)) {
        hud_panel->visible = true;
        return;
    }
    platform_.ui().layout();  // a panel shown this frame has no place yet
    const mb::Rect& hud = hud_panel->get_global_rect();  // kept from when it was last shown
    hud_panel->visible = std::none_of(std::begin(over), std::end(over), [&](const mb::Control* c) {
        return shown(c) && overlap(c->get_global_rect(), hud);
    });
}

void Main::_build_tray_panel(mb::Control* root) {
    tray_panel = add_panel(root, "TrayPanel", {0.03f, 0.72f, 0.97f, 0.84f},
                           _make_style(BG_MID, 16, ACCENT, 1), mb::MouseFilter::stop);
    auto* layout = add<TrayLayout>(tray_panel);
    layout->set_full_rect();

    // The title beside (or, in a wide tray, above) Quick Snap and Undo.
    tray_title_label =
        add_label(layout, "Blueprint Tray", kHudLineFontSize, TEXT_PRIMARY, "TrayTitle");
    tray_title_label->horizontal_alignment = mb::HAlign::left;
    tray_title_label->autowrap = true;

    auto* actions = add<mb::HBox>(layout, "TrayActions");
    actions->gap = 6.0f;
    actions->mouse_filter = mb::MouseFilter::ignore;
    quick_snap_button = add<mb::Button>(actions, "Quick Snap", "QuickSnapButton");
    undo_button = add<mb::Button>(actions, "Undo", "UndoButton");
    for (mb::Button* button : {quick_snap_button, undo_button}) {
        button->size_flags_horizontal = mb::SizeFlags::expand_fill;
        button->custom_minimum_size = {kTouchTarget, kTouchTarget};
        button->font_size = kHudLineFontSize;
        button->content_margin = {6.0f, 4.0f};
    }
    _style_action_button(quick_snap_button, ACTION_BLUE_FILL, ACTION_BLUE_BORDER);
    _style_action_button(undo_button, ACTION_BROWN_FILL, ACTION_ORANGE_BORDER);
    quick_snap_button->on_pressed = [this] { _on_quick_snap_pressed(); };
    undo_button->on_pressed = [this] { _on_undo_pressed(); };

    tray_scroll = add<mb::ScrollArea>(layout, mb::ScrollAxis::horizontal, "TrayScroll");
    tray_row = add<mb::HBox>(tray_scroll, "TrayRow");
    tray_row->gap = 8.0f;
    layout->title = tray_title_label->weak_from_this();
    layout->actions = actions->weak_from_this();
    layout->pieces = tray_scroll->weak_from_this();
}

void Main::_build_bottom_bar(mb::Control* root) {
    // Seven buttons in one row where the width allows it, else in two rows (four and three):
    // on a phone no font that can still be read fits "Showroom" into a seventh of the width.
    bottom_bar = add<mb::FlowGrid>(root, "BottomBar");
    bottom_bar->set_anchors(0.02f, 0.855f, 0.98f, 0.985f);
    bottom_bar->gap = 6.0f;
    struct Entry {
        const char* text;
        const char* name;
        mb::Button** field;
    };
    const Entry entries[] = {{"Prev", "PrevButton", &previous_button},
                             {"Restart", "RestartButton", &restart_button},
                             {"Next", "NextButton", &next_button},
                             {"Showroom", "ShowroomButton", &showroom_button},
                             {"Packs", "PacksButton", &packs_button},
                             {"Gallery", "GalleryButton", &gallery_button},
                             {"Account", "AccountButton", &account_button}};
    for (const Entry& entry : entries) {
        auto button = _make_button(entry.text);
        button->name = entry.name;
        button->font_size = kHudLineFontSize;
        button->content_margin = {2.0f, 4.0f};
        // A comfortable touch target, centred in its row rather than stretched to its height.
        button->custom_minimum_size.y = kBarButtonHeight;
        button->size_flags_vertical = mb::SizeFlags::shrink_center;
        bottom_bar->add_child(button);
        *entry.field = button.get();
    }
    previous_button->on_pressed = [this] { _on_previous_pressed(); };
    restart_button->on_pressed = [this] { _on_restart_pressed(); };
    next_button->on_pressed = [this] { _on_next_pressed(); };
    showroom_button->on_pressed = [this] { _on_showroom_pressed(); };
    packs_button->on_pressed = [this] { _on_packs_pressed(); };
    gallery_button->on_pressed = [this] { _on_gallery_pressed(); };
    account_button->on_pressed = [this] { _on_account_pressed(); };
}

std::string Main::_completed_step_line() const {
    char line[160];
    std::snprintf(line, sizeof line, "Level %d \u2022 Complete \u2022 Score %d", current_level,
                  level_score);
    return line;
}

std::string Main::_completed_tagline() const {
    const int total_steps = std::max(1, static_cast<int>(current_model.steps.size()));
    char line[160];
    std::snprintf(line, sizeof line, "Best combo x%d \u2022 Perfect steps %d/%d", best_combo_count,
                  perfect_step_count, total_steps);
    return line;
}

void Main::_update_ui() {
    if (title_label) title_label->text = current_model.title.value_or("Model");
    const int total_steps = std::max(1, static_cast<int>(current_model.steps.size()));
    const int step_num = std::min(current_step_index + 1, total_steps);
    const int placed = _placed_count();
    char line[160];
    if (level_completed) {
        if (step_label) step_label->text = _completed_step_line();
        if (tagline_label) tagline_label->text = _completed_tagline();
    } else {
        std::snprintf(line, sizeof line, "Step %d/%d \u2022 %d/%d bricks", step_num, total_steps,
                      placed, std::max(1, total_level_bricks));
        if (step_label) step_label->text = line;
        std::snprintf(line, sizeof line, "Score %d \u2022 Combo x%d \u2022 Penalty %d", level_score,
                      combo_count, level_penalty);
        if (tagline_label) tagline_label->text = line;
    }
    if (tray_title_label)
        tray_title_label->text = format_int("Blueprint Tray \u2022 Step %d", step_num);
    if (undo_button) undo_button->disabled = undo_stack.empty() || level_completed;
    if (quick_snap_button) quick_snap_button->disabled = level_completed || !_next_unplaced_ghost();
}

void Main::_show_message(const std::string& text, float seconds) {
    if (!message_label) return;
    message_label->text = text;
    if (message_panel) message_panel->visible = true;
    message_timer = seconds;
}

void Main::_update_message_timer(float delta) {
    if (message_timer <= 0.0f) return;
    message_timer -= delta;
    if (message_timer <= 0.0f && message_panel) {
        message_panel->visible = false;
    } else {
        platform_.request_frame_within(message_timer);  // to hide the toast on time
    }
}

}  // namespace marbleton
