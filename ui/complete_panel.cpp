// The completion panel and the showroom's "Back to Build" panel.

#include "platform/ui/style_box.hpp"
#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {

// Builds the panel once, hidden, and keeps plain pointers to the parts that change later. The
// widget tree owns the widgets, so those pointers hold only while the panel stays under ui_root.
// Without a ui_root nothing is built and the pointers keep their earlier values.
void Main::_build_complete_panel() {
    if (!ui_root) return;
    auto panel = ui_root->make_child<mb::Panel>("CompletePanel");
    // Anchors are fractions of the parent: on a 540 by 960 parent this gives about 454 by 365
    // pixels.
    panel->set_anchors(0.08f, 0.3f, 0.92f, 0.68f);
    panel->style = _make_style(BG_DARK, 22, ACCENT, 2);
    panel->visible = false;
    complete_panel = panel.get();

    auto stack = panel->make_child<mb::VBox>("CompleteStack");
    stack->set_full_rect();
    // Right and bottom offsets are negative because they count from the far edges, so the content
    // is inset on all four sides.
    stack->set_offsets(16.0f, 10.0f, -16.0f, -10.0f);
    stack->gap = 6.0f;
    stack->mouse_filter = mb::MouseFilter::ignore;

    auto title = stack->make_child<mb::Label>("", "CompleteTitle");
    title->font_size = 24.0f;
    title->font_color = mb::lightened(ACCENT, 0.15f);
    title->horizontal_alignment = mb::HAlign::center;
    title->mouse_filter = mb::MouseFilter::ignore;
    complete_title_label = title.get();

    auto body = stack->make_child<mb::Label>("", "CompleteBody");
    body->font_size = 15.0f;
    body->font_color = TEXT_PRIMARY;
    body->horizontal_alignment = mb::HAlign::center;
    body->autowrap = true;
    // The body takes the height left over by the title and buttons, which keeps the button row at
    // the bottom.
    body->size_flags_vertical = mb::SizeFlags::expand_fill;
    body->mouse_filter = mb::MouseFilter::ignore;
    complete_body_label = body.get();

    auto row = stack->make_child<mb::HBox>("CompleteButtons");
    row->gap = 8.0f;
    row->mouse_filter = mb::MouseFilter::ignore;
    // Three buttons share a phone's width: their two-word texts may take two lines.
    auto view = _make_button("View Image");
    _style_action_button(view.get(), ACTION_BLUE_FILL, ACTION_BLUE_BORDER);
    auto save = _make_button("Save Image");
    _style_action_button(save.get(), ACTION_GREEN_FILL, ACTION_MINT_BORDER);
    auto next = _make_button("Next Build");
    // The callbacks capture this, so the Main object must outlive the buttons.
    view->on_pressed = [this] { _on_view_current_image_pressed(); };
    save->on_pressed = [this] { _on_save_current_image_pressed(); };
    next->on_pressed = [this] { _on_next_pressed(); };
    view->name = "ViewImageButton";
    save->name = "SaveImageButton";
    next->name = "NextBuildButton";
    // The list order is the left-to-right order on screen. Adding each button to the row also
    // keeps it alive after the local pointers go.
    for (const auto& button : {view, save, next}) {
        button->autowrap = true;
        row->add_child(button);
    }
    view_image_button = view.get();
    save_image_button = save.get();
    next_build_button = next.get();
}

void Main::_build_showroom_back_panel() {
    if (!ui_root) return;
    auto panel = ui_root->make_child<mb::Panel>("ShowroomBack");
    // Half the parent's width, centred, in a strip near the top: about 58 pixels high on a
    // 960-pixel parent, or 50 for the button after its insets.
    panel->set_anchors(0.25f, 0.02f, 0.75f, 0.08f);
    panel->style = _make_style(BG_DARK, 18, ACCENT, 2);
    panel->visible = false;
    showroom_back_panel = panel.get();
    auto back = _make_button("Back to Build");
    back->name = "BackToBuildButton";
    back->set_full_rect();
    back->set_offsets(4.0f, 4.0f, -4.0f, -4.0f);
    back->on_pressed = [this] { _exit_showroom(); };
    panel->add_child(back);
}

}  // namespace marbleton
