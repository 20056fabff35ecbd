#pragma once
// Rows (HBox) and columns (VBox) of children with a gap between them. Each visible child
// gets at least its minimum size along the box; children with SizeFlags::expand share the
// space left by the others in proportion to their stretch_ratio (a child whose minimum is
// larger than its share keeps its minimum and leaves the rest to the others), so equal
// expanding children get equal sizes whatever their texts. Without expanding children the
// row sits at the start, centre or end. Across the box a child fills or is placed by its
// size flags. Lets presses through by default.

#include "platform/ui/control.hpp"

namespace mb {

enum class BoxAlign { begin, center, end };

class BoxContainer : public Control {
  public:
    BoxContainer(bool vertical_box, std::string control_name);
    float gap = 4.0f;  // units
    BoxAlign alignment = BoxAlign::begin;
    bool vertical() const { return vertical_; }

  protected:
    glm::vec2 content_minimum_size(LayoutContext& ctx) override;
    void layout_children(LayoutContext& ctx) override;

  private:
    bool vertical_;
};

class HBox : public BoxContainer {
  public:
    explicit HBox(std::string control_name = {}) : BoxContainer(false, std::move(control_name)) {}
};

class VBox : public BoxContainer {
  public:
    explicit VBox(std::string control_name = {}) : BoxContainer(true, std::move(control_name)) {}
};

}  // namespace mb
