// Which panels of the overlay are bound to which: the order in which the bands give way when
// a window is too small for them.

#include "scripts/main.hpp"
#include "ui/overlay_layout.hpp"

namespace marbleton {
namespace {

std::weak_ptr<mb::Control> weak(mb::Control* control) {
    if (!control) return {};
    return control->weak_from_this();
}

}  // namespace

void Main::_bind_overlay_bands() {
    auto* root = dynamic_cast<OverlayRoot*>(ui_root);
    if (!root) return;
    // From the screen's edges inward: the bottom bar and the HUD keep their edges, the tray
    // sits on the bar, the toast under the HUD; the menus and the preview end above the bar
    // so that its buttons stay whole; the completion panel stays above the tray and may cover
    // the HUD's lower edge in a short window (it repeats the HUD's news).
    root->rules = {
        {weak(bottom_bar), BandGrowth::up, {}, {}},
        {weak(tray_panel), BandGrowth::up, {}, weak(bottom_bar)},
        {weak(hud_panel), BandGrowth::down, {}, {}},
        {weak(message_panel), BandGrowth::down, weak(hud_panel), {}},
        {weak(complete_panel), BandGrowth::up, {}, weak(tray_panel)},
        {weak(showroom_back_panel), BandGrowth::down, {}, {}},
        {weak(content_menu_panel), BandGrowth::down, {}, weak(bottom_bar)},
        {weak(image_preview_panel), BandGrowth::down, {}, weak(bottom_bar)},
    };
}

}  // namespace marbleton
