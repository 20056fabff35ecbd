#pragma once
// The flat look of panels, buttons and inputs: a fill, rounded corners and a border, with
// lengths in UI units. Colours lighten and darken the way the game's styles describe them.

#include <glm/vec4.hpp>

#include "platform/ui/draw_list.hpp"
#include "platform/ui/ui_rect.hpp"

namespace mb {

struct StyleBox {
    glm::vec4 fill{0.0f};
    float corner_radius = 0.0f;  // units
    glm::vec4 border_color{0.0f};
    float border_width = 0.0f;  // units
};

// Draws the style over rect (pixels) at the given scale; nothing when fully transparent.
void draw_style_box(const StyleBox& style, const Rect& rect, float scale, DrawList& out);

// Moves red, green and blue each the fraction f of the way to 1; alpha stays.
glm::vec4 lightened(const glm::vec4& color, float f);
// Multiplies red, green and blue by 1 - f; alpha stays.
glm::vec4 darkened(const glm::vec4& color, float f);

}  // namespace mb
