#pragma once
// A window onto one content child that scrolls along one axis only. The content is as long
// as its minimum size (at least the area) along the axis and as wide as the area across it.
// Drawing and hit tests of the content are clipped to the area. It scrolls by the mouse
// wheel (a sideways area takes the vertical wheel too) and by dragging: the tree hands a
// press that moves beyond its drag threshold over to the innermost scroll area along that
// axis, cancelling the press on the control below. The scroll position is in pixels and
// always within [0, max_scroll()]. A layout may place the area more than once (passes that
// settle wrapped text, a parent that fits it again); each placement shows the position last
// asked for as far as that placement allows, so a shorter intermediate pass does not lose it.

#include "platform/ui/control.hpp"

namespace mb {

enum class ScrollAxis { horizontal, vertical };

class ScrollArea : public Control {
  public:
    explicit ScrollArea(ScrollAxis scroll_axis = ScrollAxis::vertical,
                        std::string control_name = {});
    const ScrollAxis axis;
    float wheel_step = 48.0f;  // units per wheel notch

    float scroll() const { return scroll_; }
    void set_scroll(float pixels);
    // From the last layout.
    float max_scroll() const { return max_scroll_; }
    // Wheel movement as the input events carry it (+y away from the user, +x right).
    void scroll_by_wheel(glm::vec2 delta, float scale);
    // The movement of a pointer along this area's axis.
    float along(glm::vec2 movement) const {
        return axis == ScrollAxis::horizontal ? movement.x : movement.y;
    }

  protected:
    glm::vec2 content_minimum_size(LayoutContext& ctx) override;
    void layout_children(LayoutContext& ctx) override;

  private:
    float scroll_ = 0.0f;
    float wanted_ = 0.0f;  // as last set; scroll_ is it held to the current placement
    float max_scroll_ = 0.0f;
};

}  // namespace mb
