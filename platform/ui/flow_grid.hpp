#pragma once
// Children in rows of equal cells that wrap when the width runs out: as many columns as let
// every child keep its minimum width, the children spread over as few rows as that allows
// and as evenly as can be (seven in two rows: four and three), each row shared equally by
// its children. Rows are as tall as the tallest child's minimum and share any spare height
// equally; inside its cell a child is placed by its size flags. Lets presses through.

#include "platform/ui/control.hpp"

namespace mb {

class FlowGrid : public Control {
  public:
    explicit FlowGrid(std::string control_name = {});
    float gap = 4.0f;  // units, between cells and between rows
    // Rows used by the last layout.
    int rows() const { return rows_; }

  protected:
    glm::vec2 content_minimum_size(LayoutContext& ctx) override;
    void layout_children(LayoutContext& ctx) override;

  private:
    struct Grid {
        int columns = 1;
        int rows = 0;
        glm::vec2 cell_minimum{0.0f};
    };
    Grid grid_for(float width, float gap_px) const;

    float measured_width_ = -1.0f;
    int rows_ = 0;
};

}  // namespace mb
