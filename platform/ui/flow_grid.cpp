// Column count, minimum size and placement of FlowGrid.

#include "platform/ui/flow_grid.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>

namespace mb {

// Lays children out in wrapping rows, deriving the column count from the width and the largest
// child minimum. Height depends on width, but measuring runs before placement, so measuring uses
// the width of the previous layout and remembers it. When placement then finds a width more than
// half a pixel different, it asks for another layout pass through the context. Both steps share
// one grid calculation and skip the same hidden or queued children.
FlowGrid::FlowGrid(std::string control_name) : Control(std::move(control_name)) {
    mouse_filter = MouseFilter::pass;
}

FlowGrid::Grid FlowGrid::grid_for(float width, float gap_px) const {
    Grid grid;
    int count = 0;
    for (const auto& child : children()) {
        if (!child->visible || child->is_queued_for_deletion()) continue;
        grid.cell_minimum = glm::max(grid.cell_minimum, child->get_combined_minimum_size());
        ++count;
    }
    if (count == 0) return grid;
    // Before the first placement the width is unknown: one row until then.
    int columns = width <= 0.0f ? count : 1;
    // Tries the largest column count first and stops at the first that fits; a single column is
    // the fallback even when it is too narrow. The small tolerance absorbs float rounding in the
    // division.
    for (int c = count; c > 1 && columns == 1; --c) {
        const float cell = (width - gap_px * static_cast<float>(c - 1)) / static_cast<float>(c);
        if (cell + 0.01f >= grid.cell_minimum.x) columns = c;
    }
    // Both divisions round up. Seven children with room for five columns need two rows, and two
    // rows then need only four columns, giving four and three. The second step never raises the
    // column count, so the last row always holds at least one child.
    grid.rows = (count + columns - 1) / columns;
    grid.columns = (count + grid.rows - 1) / grid.rows;
    return grid;
}

glm::vec2 FlowGrid::content_minimum_size(LayoutContext& ctx) {
    const float gap_px = gap * ctx.scale;
    measured_width_ = get_global_rect().size.x;
    const Grid grid = grid_for(measured_width_, gap_px);
    if (grid.rows == 0) return glm::vec2(0.0f);
    const float rows = static_cast<float>(grid.rows);
    // Only one cell's width is demanded, which lets a parent narrow the grid down to a single
    // column.
    return {grid.cell_minimum.x, rows * grid.cell_minimum.y + gap_px * (rows - 1.0f)};
}

void FlowGrid::layout_children(LayoutContext& ctx) {
    const Rect& rect = get_global_rect();
    // The rows needed depend on the width just given: measure again if it changed.
    if (std::abs(rect.size.x - measured_width_) > 0.5f) ctx.relayout = true;
    const float gap_px = gap * ctx.scale;
    const Grid grid = grid_for(rect.size.x, gap_px);
    rows_ = grid.rows;
    if (grid.rows == 0) return;
    std::vector<Control*> shown;
    for (const auto& child : children()) {
        if (child->visible && !child->is_queued_for_deletion()) shown.push_back(child.get());
    }
    const float rows = static_cast<float>(grid.rows);
    const float row_height =
        std::max(grid.cell_minimum.y, (rect.size.y - gap_px * (rows - 1.0f)) / rows);
    for (int row = 0; row < grid.rows; ++row) {
        const auto first = static_cast<std::size_t>(row * grid.columns);
        const std::size_t last = std::min(shown.size(), first + grid.columns);
        const auto in_row = static_cast<float>(last - first);
        // Divides by the children actually in this row, so a shorter last row gets wider cells: at
        // width 400 and gap 4, four cells are 97 wide and three about 130.7. The count cannot be
        // zero here.
        const float cell = (rect.size.x - gap_px * (in_row - 1.0f)) / in_row;
        const float top = rect.position.y + static_cast<float>(row) * (row_height + gap_px);
        for (std::size_t i = first; i < last; ++i) {
            Control& child = *shown[i];
            const glm::vec2 min = child.get_combined_minimum_size();
            Rect placed;
            const float left = rect.position.x + static_cast<float>(i - first) * (cell + gap_px);
            fit_in_slot(child.size_flags_horizontal, left, cell, min.x, placed.position.x,
                        placed.size.x);
            fit_in_slot(child.size_flags_vertical, top, row_height, min.y, placed.position.y,
                        placed.size.y);
            place(child, placed, ctx);
        }
    }
}

}  // namespace mb
