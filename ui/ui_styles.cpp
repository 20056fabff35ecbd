// Panel styles and the button looks shared by every screen.

#include "platform/ui/style_box.hpp"
#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

// Builds the style boxes for buttons and applies them. A new button gets its active looks and its
// disabled look together through _style_button, while _style_action_button replaces the active
// looks alone. Both share one helper, so hover and pressed shades are always derived from the
// normal fill.
constexpr float kButtonRadius = 14.0f;
constexpr float kButtonBorder = 1.0f;
constexpr float kButtonMinHeight = 44.0f;
constexpr float kButtonFontSize = 17.0f;

// The casts match _make_style's whole-number parameters, so a fractional radius or border constant
// would lose its fraction here.
mb::StyleBox look(glm::vec4 fill, glm::vec4 border) {
    return Main::_make_style(fill, static_cast<int>(kButtonRadius), border,
                             static_cast<int>(kButtonBorder));
}

// Normal, hover and pressed looks and the text colour; the disabled look is left alone.
void apply_active_looks(mb::Button* button, glm::vec4 fill, glm::vec4 border) {
    button->style_normal = look(fill, border);
    button->style_hover = look(mb::lightened(fill, 0.1f), mb::lightened(border, 0.12f));
    // Pressing darkens the fill but keeps the normal border, whereas hovering lightens both.
    button->style_pressed = look(mb::darkened(fill, 0.12f), border);
    button->font_color = TEXT_PRIMARY;
}

}  // namespace

mb::StyleBox Main::_make_style(glm::vec4 fill, int radius, glm::vec4 border, int border_width) {
    mb::StyleBox style;
    style.fill = fill;
    style.corner_radius = static_cast<float>(radius);
    style.border_color = border;
    style.border_width = static_cast<float>(border_width);
    return style;
}

std::shared_ptr<mb::Button> Main::_make_button(const std::string& text) {
    auto button = std::make_shared<mb::Button>(text);
    // Zero sets no custom minimum width; the expand_fill flag below lets the container stretch the
    // button.
    button->custom_minimum_size = {0.0f, kButtonMinHeight};
    button->size_flags_horizontal = mb::SizeFlags::expand_fill;
    button->font_size = kButtonFontSize;
    _style_button(button.get(), BUTTON_FILL, ACCENT);
    return button;
}

void Main::_style_button(mb::Button* button, glm::vec4 fill, glm::vec4 border) {
    if (!button) return;
    apply_active_looks(button, fill, border);
    // Disabled colours are fixed, whatever fill and border the caller passes.
    button->style_disabled = look(BUTTON_DISABLED_FILL, BUTTON_DISABLED_BORDER);
    button->font_color_disabled = BUTTON_DISABLED_TEXT;
}

// Recolours a button without resetting its disabled look; a null button is ignored.
void Main::_style_action_button(mb::Button* button, glm::vec4 fill, glm::vec4 border) {
    if (button) apply_active_looks(button, fill, border);
}

}  // namespace marbleton
